// The document as a list and the deliveries of an account, read back from their PDF on every
// backend: the brand not repeated, articles without category or brand row still listed, free lines
// left out (and with them the logo); the deliveries of one account, only type 6 at installation
// 1002, a quantity of 0 left empty, the prices summed.

#include "print_fixture.h"

#include "core/records/records.h"
#include "core/shell/commands.h"
#include "documents/printing.h"
#include "masterdata/account_browser.h"
#include "output/forms/print_dispatch.h"
#include "output/forms/small_prints.h"
#include "output/register.h"
#include "platform/report/report.h"
#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>

namespace
{

using stampe::s;
using namespace reportpdf;

// Adds nothing to stampe::ArchivioStampe; it gives the backend-parameterised suite below its own
// name, so each test runs once per available backend.
class PiccoleStampe : public stampe::ArchivioStampe
{
};

TEST_P(PiccoleStampe, DocumentoComeElenco)
{
    // A 40×20 image is saved at the path pdf() gives and set as the logo of the TB_DITTA row with
    // CODICE 1, so the list has exactly one image to count when it prints articles.
    const QString logo = pdf(s("logo.png"));
    QImage(40, 20, QImage::Format_RGB32).save(logo);
    esegui(s("UPDATE TB_DITTA SET LOGO = ? WHERE CODICE = 1"), {logo});
    // Categories are emptied first, so only category 1 exists and article 803's category 88 finds
    // no row.
    esegui(s("DELETE FROM TB_CATEGORIA"));
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'Narrativa')"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, CATEGORIA, COD_INTERNO) VALUES "
             "(801, 'Zanichelli Atlante', 5, 1, 'A-801'), (802, 'Dizionario', 5, 1, 'A-802'), "
             "(803, 'Senza categoria né marca', 77, 88, 'A-803')"));
    // Three article lines and one free line without an article; the free line's text "riga" must
    // not reach the PDF.
    const int doc = documento(soldi::Testata{.tipo = 15}, {{.prezzo = 1234.5, .qta = 2, .articolo = 801},
                                                           {.prezzo = 12, .qta = 1, .articolo = 802},
                                                           {.prezzo = 3, .qta = 5, .articolo = 803},
                                                           {.prezzo = 9, .qta = 1}});
    TFRM_STAMPA_DOCELENCO f;
    f.COD_DOCUMENTO_STAMPA = doc;
    ASSERT_TRUE(f.ExportPdf(pdf(s("elenco.pdf"))));
    const QString testo = pdfText(pdf(s("elenco.pdf")));
    EXPECT_TRUE(testo.contains(s("Validità dal 15/01/2025al _____________________________")));
    // 1234.5 prints in the Italian form 1.234,50 €; the brand text is not added again to a
    // description that already carries it, while "Dizionario" gets it in front.
    EXPECT_EQ(righeCon(testo, s("Atlante")).value(0), s("A-801 Zanichelli Atlante 2 PZ 1.234,50 €"));
    EXPECT_EQ(righeCon(testo, s("Dizionario")).value(0), s("A-802 Zanichelli Dizionario 1 PZ 12,00 €"));
    // Article 803 is still listed with its own description, although it has no category or brand
    // row.
    EXPECT_EQ(righeCon(testo, s("A-803")).value(0), s("A-803 Senza categoria né marca 5 PZ 3,00 €"));
    EXPECT_TRUE(testo.contains(s("Narrativa")));
    EXPECT_FALSE(testo.contains(s("riga")));
    // The one image is the logo, printed because the document lists at least one article.
    EXPECT_EQ(pdfImageCount(pdf(s("elenco.pdf"))), 1);

    // Only free lines: nothing listed, no logo.
    const int libero = documento(soldi::Testata{.tipo = 15}, {{.prezzo = 9, .qta = 1}});
    f.COD_DOCUMENTO_STAMPA = libero;
    ASSERT_TRUE(f.ExportPdf(pdf(s("elenco.pdf"))));
    EXPECT_EQ(pdfImageCount(pdf(s("elenco.pdf"))), 0);
    // No € sign anywhere means no priced line at all, not just no article line.
    EXPECT_FALSE(pdfText(pdf(s("elenco.pdf"))).contains(s("€")));
}

// The list reads its document once through the store, its articles in one statement.
TEST_P(PiccoleStampe, IlDocumentoSiLeggeUnaVolta)
{
    // Builds a document of the given number of articles and counts the statements its export runs;
    // codes 900 + articoli*10 + i (920–921 for 2, 980–987 for 8) keep the two runs from colliding
    // in TB_ARTICOLO.
    const auto conta = [&](int articoli) {
        QList<soldi::Riga> righe;
        for (int i = 0; i < articoli; ++i) {
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO) VALUES (?, ?, ?)"),
                   {900 + articoli * 10 + i, s("Titolo %1").arg(i), s("T-%1").arg(i)});
            righe << soldi::Riga{.prezzo = 1.0 + i, .qta = 1, .articolo = 900 + articoli * 10 + i};
        }
        const int doc = documento(soldi::Testata{.tipo = 15}, righe);
        return stampe::contaIstruzioni([&] {
            TFRM_STAMPA_DOCELENCO f;
            f.COD_DOCUMENTO_STAMPA = doc;
            EXPECT_TRUE(f.ExportPdf(pdf(s("elenco.pdf"))));
        });
    };
    // With 2 and then 8 articles, testate and righe stay at 1 and the totals are equal, so the
    // statement count does not grow with the number of lines.
    const stampe::Istruzioni a = conta(2), b = conta(8);
    EXPECT_EQ(a.testate, 1);
    EXPECT_EQ(a.righe, 1);
    EXPECT_EQ(b.testate, 1);
    EXPECT_EQ(b.righe, 1);
    EXPECT_EQ(b.tutte, a.tutte);
}

TEST_P(PiccoleStampe, ConsegneDiUnAnagrafica)
{
    // Account 1 gets a type-6 document (1200 × 1 and 30 × 0) and a type-3 one (5 × 2); the type-6
    // document of account 2 must never appear.
    documento(soldi::Testata{.tipo = 6}, {{.prezzo = 1200, .qta = 1}, {.prezzo = 30, .qta = 0}});
    documento(soldi::Testata{.tipo = 3}, {{.prezzo = 5, .qta = 2}});
    documento(soldi::Testata{.tipo = 6, .anagrafica = 2}, {{.prezzo = 77, .qta = 1}});
    // Every movement gets the same delivery date, so each printed line carries 03/02/2025 and the
    // lines are counted by that text.
    esegui(s("UPDATE TB_MOVIMENTO SET DATA_CONSEGNA = ?"), {bound::day(QDate(2025, 2, 3))});
    const struct {
        int zupcod;
        const char *totale;
        int righe;
    } casi[] = {{1000, "1.235,00", 3}, {1002, "1.230,00", 2}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        // IMPOSTAZIONI is global, so each case sets ZUPCOD before the window is built and
        // exported.
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        TFRM_STAMPA_CONSEGNE f;
        f.CODICE_ANAGRAFICA = 1;
        ASSERT_TRUE(f.ExportPdf(pdf(s("consegne.pdf"))));
        const QString testo = pdfText(pdf(s("consegne.pdf")));
        EXPECT_EQ(righeCon(testo, s("03/02/2025")).size(), c.righe);
        // Present in both cases because the 30,00 line belongs to type 6; nothing stands between
        // "riga" and the price.
        EXPECT_EQ(righeCon(testo, s("30,00")).value(0), s("riga 30,00 03/02/2025")); // quantity 0: empty
        EXPECT_TRUE(righeCon(testo, s("Totale")).value(0).endsWith(s(c.totale)));
        // 77,00 belongs to account 2's document, which CODICE_ANAGRAFICA 1 keeps out.
        EXPECT_FALSE(testo.contains(s("77,00")));
        EXPECT_TRUE(testo.contains(s("Libreria Àncora di Niccolò Pietà")));
    }
}

TEST_P(PiccoleStampe, ComandoDelBrowserEDispatcherRegistrati)
{
    documento(soldi::Testata{.tipo = 6}, {{.prezzo = 1200, .qta = 1}});
    // Registers the output windows; the availability checks and the command below depend on this
    // call.
    REGISTRA_FINESTRE_USCITA();
    EXPECT_TRUE(STAMPA_DOCUMENTO_DISPONIBILE());
    ASSERT_TRUE(COMANDO_DISPONIBILE(ComandiAnagrafica::STAMPA_CONSEGNATO));
    QStringList viste;
    // Replaces the print output with a recorder of report titles; the lambda returns true as the
    // output's result.
    IMPOSTA_USCITA_STAMPE([&](const QString &, report::Report &r, bool stampa) {
        viste << r.Title;
        EXPECT_FALSE(stampa); // a preview
        return true;
    });
    // The command takes its account from ANAGRAFICA_CORRENTE, as the check on CODICE_ANAGRAFICA
    // inside the window confirms.
    ANAGRAFICA_CORRENTE.CODICE = 1;
    // The window opens modally; its print button shows the list, then the window is closed.
    bool eseguito = false;
    EXPECT_TRUE(suModale<TFRM_STAMPA_CONSEGNE>(
        [&eseguito] { eseguito = ESEGUI_COMANDO(ComandiAnagrafica::STAMPA_CONSEGNATO); },
        [](TFRM_STAMPA_CONSEGNE *f) {
            EXPECT_EQ(f->CODICE_ANAGRAFICA, 1);
            // The button is found by its object name; one click sends one report through the
            // recorder above.
            f->findChild<QPushButton *>(QStringLiteral("abcPicSpeedBtn1"))->click();
            // reject ends the modal loop, so suModale and the command can return.
            f->reject();
        }));
    EXPECT_TRUE(eseguito);
    // Both global hooks are cleared before the last check, so later tests see neither the recorder
    // nor the document service.
    IMPOSTA_USCITA_STAMPE({});
    SERVIZI().stampaDocumento = nullptr;
    EXPECT_EQ(viste, QStringList{s("Stampa Consegnato")});
}

INSTANTIATE_TEST_SUITE_P(Backend, PiccoleStampe, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
