// The ledger and the complete movements windows used as a user does: totals shown, "Solo
// Fatture", double click, deletion of a cash-book entry; the ledger print and the account
// statement read back from their PDF with the window's figures.

#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/ledger_form.h"
#include "accounts/forms/ledger_print.h"
#include "accounts/forms/statement_form.h"
#include "accounts/forms/statement_print.h"
#include "accounts/ledger_fixture.h"

#include "platform/report/report_pdf.h"
#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include "core/ui/date_fields.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{

using schedario::s;

// Adds one company row with code 1 for the prints' heading, and empties the cash book so that
// entries come only from the test's own primaNota calls.
class FinestreSchedario : public schedario::Schedario
{
  protected:
    void SetUp() override
    {
        Schedario::SetUp();
        esegui(s("DELETE FROM TB_DITTA"));
        esegui(s(
            "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
            "PIVA) VALUES (1, 'Libreria Esempio', 'Via Roma', '1', '00100', 'Roma', 'RM', '01234567890')"));
        esegui(s("DELETE FROM TB_MOVIMENTI"));
    }

    // Reads a label the way the user sees it, for comparing formatted figures.
    QString testo(QWidget &f, const char *nome) { return w<QLabel>(f, nome)->text(); }

    // The accounting cards the command shows, by code, each closed once seen; nuove: the account
    // name each was prepared for.
    static QList<int> schedeMostrate(const std::function<void()> &comando, QStringList *nuove = nullptr)
    {
        QList<int> mostrate;
        // Windows of any other type return false and are not recorded. Each TFRM_SCHEDA_003 gives
        // its card code and, when asked, the name it was prepared with.
        FinestreModali finestre([&](QWidget *finestra) {
            auto *scheda = qobject_cast<TFRM_SCHEDA_003 *>(finestra);
            if (!scheda)
                return false;
            mostrate << scheda->scheda().codiceScheda();
            if (nuove)
                *nuove << scheda->NOMINATIVO_NUOVA_SCHEDA;
            return true;
        });
        // The watcher is built before comando runs, so windows opened by the command are seen. It
        // stops watching when the function returns.
        comando();
        return mostrate;
    }

    // A member, so it lives for the whole test.
    ServiziSalvati servizi;
};

TEST_P(FinestreSchedario, IlSchedarioMostraITotaliESiStampaConGliStessi)
{
    annoCliente();
    // The global account is set before the window is built, and the window title then carries its
    // name.
    ANAGRAFICA_CORRENTE = cliente();
    TFRM_FATTMOVIMENTI f;
    f.show();
    w<CampoData>(f, "DTP_DAL")->setDate(QDate(2025, 1, 1));
    w<CampoData>(f, "DTP_AL")->setDate(QDate(2025, 12, 31));
    // Clicking Ricalcola computes the ledger for the dates just set.
    QTest::mouseClick(w<QPushButton>(f, "BT_RICALCOLA"), Qt::LeftButton);
    EXPECT_EQ(f.windowTitle(), s("Fatture/Movimenti ROSSI"));
    auto *vista = w<QTableView>(f, "DBG_SCHEDARIO");
    // Cards 1 to 7, less the delivery note because Solo Fatture starts checked; cards 8 and 9 are
    // out of the year or of the company. The labels follow: I1 210 = 100 + 200 − 50 − 40, I3 = 210
    // + 55, I4 163 = 224 − 61, I5 82 = 122 − 40.
    EXPECT_EQ(vista->model()->rowCount(), 6);
    const QList<std::pair<const char *, const char *>> attesi = {
        {"I1", "210,00"}, {"I2", "55,00"}, {"I3", "265,00"}, {"I4", "163,00"}, {"I5", "82,00"}};
    for (const auto &[nome, valore] : attesi)
        EXPECT_EQ(testo(f, nome), s(valore)) << nome;
    EXPECT_EQ(testo(f, "LBL_I4"), s("da incassare :"));
    EXPECT_EQ(vista->currentIndex().row(), 5); // the last row
    // Row 1 is invoice 2: 200 + 44 less 20 of withholding.
    EXPECT_EQ(vista->model()->index(1, 4).data().toString(), s("224,00"));
    EXPECT_EQ(vista->model()->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // An advance opens nothing, an invoice its card; the ledger is computed again.
    vista->setCurrentIndex(vista->model()->index(3, 0));
    // Row 3 is the advance, card 4.
    EXPECT_EQ(schedeMostrate([&] { f.DBG_SCHEDARIODblClick(); }), QList<int>());
    vista->setCurrentIndex(vista->model()->index(0, 0));
    EXPECT_EQ(schedeMostrate([&] { f.DBG_SCHEDARIODblClick(); }), QList<int>{1});
    // "Nuovo movimento": a new card for the ledger's account.
    QStringList nuove;
    schedeMostrate([&] { QTest::mouseClick(w<QPushButton>(f, "BT_NUOVO"), Qt::LeftButton); }, &nuove);
    EXPECT_EQ(nuove, QStringList{s("ROSSI")});

    auto *solo = w<QCheckBox>(f, "CB_SOLOFATTURE");
    // Unchecking Solo Fatture brings back the delivery note: 7 rows, and I4 175,20 = 163 + 10 +
    // 2,20.
    QTest::mouseClick(solo, Qt::LeftButton);
    EXPECT_EQ(solo->text(), s("Tutti i documenti."));
    EXPECT_EQ(vista->model()->rowCount(), 7);
    EXPECT_EQ(testo(f, "I4"), s("175,20"));

    // The print lists every card of the range with its due dates.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(s("schedario.pdf"));
    // Built without arguments, the print covers the range of the last ledger computation.
    TFRM_STAMPA008 stampa;
    ASSERT_TRUE(stampa.ExportPdf(pdf));
    const QString carta = reportpdf::pdfText(pdf).simplified();
    // Invoices 122 + 224 + 12,20 = 358,20; notes 61 + 40 = 101,00; the balance is 257,20. Taxable
    // amounts 100 + 200 + 10 = 310,00 and VAT 22 + 44 + 2,20 = 68,20.
    for (const char *atteso :
         {"Libreria Esempio", "Fattura n° 1", "Acconto n° 1 del 01/05/2025 : 80,00 RISCOSSO",
          "Acconto n° 2 del 31/05/2025 : 80,00", "Saldo del 30/06/2025 : 64,00 RISCOSSO",
          "TOTALE fatture : 358,20 101,00 257,20", "AVERE Imponibile 310,00 IVA 68,20",
          "TOTALE da riscuotere : 175,20", "D.d.t. n° 5", "Nome stampa : U_STAMPA_008"})
        EXPECT_TRUE(carta.contains(s(atteso))) << atteso << "\n" << carta.toStdString();

    // A range without cards hides the grid and the totals.
    w<CampoData>(f, "DTP_DAL")->setDate(QDate(2030, 1, 1));
    w<CampoData>(f, "DTP_AL")->setDate(QDate(2030, 12, 31));
    QTest::mouseClick(w<QPushButton>(f, "BT_RICALCOLA"), Qt::LeftButton);
    EXPECT_FALSE(vista->isVisible());
    EXPECT_FALSE(w<QWidget>(f, "P_TOTALI")->isVisible());
}

TEST_P(FinestreSchedario, MovimentiComplessiviEdEstrattoConto)
{
    // Cards are dated in the current year because the window is shown without a chosen range.
    const int anno = QDate::currentDate().year();
    scheda({.codice = 1,
            .imponibile = 1000,
            .iva = 0,
            .descrizione = s("Fattura n° 1"),
            .data = QDate(anno, 2, 1),
            .pagato = true,
            .primaNota = 10});
    scheda({.codice = 2,
            .dareAvere = 3,
            .imponibile = 100,
            .descrizione = s("Nota di credito n° 2"),
            .data = QDate(anno, 2, 3)});
    // Entry 10 is money in, linked to card 1, whose COD_PRIMANOTA is also 10; entry 11 is money
    // out with no card.
    primaNota(10, 1, s("C"), 2, 300, 0, QDate(anno, 2, 5), 1);
    primaNota(11, 1, s("C"), 1, 500, 0, QDate(anno, 2, 6));

    TFRM_MovComplessivi m;
    m.CODICE_ANAGRAFICA = 1;
    m.IMPOSTA_ANAGRAFICA(1);
    m.show();
    auto *vista = w<QTableView>(m, "DBG_MOVIMENTI");
    EXPECT_EQ(w<QLineEdit>(m, "ED_RAGSOC")->text(), s("ROSSI"));
    EXPECT_FALSE(w<QLineEdit>(m, "ED_RAGSOC")->isEnabled());
    EXPECT_FALSE(w<QWidget>(m, "SB_ANAGRAFICA")->isVisible());
    // Two cards and two cash-book entries.
    ASSERT_EQ(vista->model()->rowCount(), 4);
    EXPECT_EQ(testo(m, "LBL_AVERE"), s("1.000,00"));
    EXPECT_EQ(testo(m, "LBL_ENTRATA"), s("300,00"));
    EXPECT_EQ(testo(m, "LBL_USCITA"), s("600,00"));
    EXPECT_EQ(testo(m, "LBL_SALDO"), s("300,00"));
    EXPECT_EQ(vista->model()->index(0, 4).data().toString(), s("Pagato"));

    // The statement: the rows, and on every page the totals and Avere − (Entrata + Uscita).
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(s("estratto.pdf"));
    TFRM_ESTRATTOCONTO estratto;
    // The statement takes its totals and rows copied from the window's computation instead of
    // computing them again.
    estratto.TOTALE_ENTRATA = m.movimenti().entrata;
    estratto.TOTALE_USCITA = m.movimenti().uscita;
    estratto.TOTALE_AVERE = m.movimenti().avere;
    estratto.RIGHE = m.movimenti().righe;
    ASSERT_TRUE(estratto.ExportPdf(pdf));
    const QString carta = reportpdf::pdfText(pdf).simplified();
    for (const char *atteso : {"Libreria Esempio", "ROSSI", "avere", "entrata", "uscita", "Fattura n° 1",
                               "Pagato", "Prima nota 11", "saldo : 100,00", "Pagina 1", "U_ESTRATTOCONTO"})
        EXPECT_TRUE(carta.contains(s(atteso))) << atteso << "\n" << carta.toStdString();

    // Double click opens only cards; "Elimina" deletes only cash-book entries.
    vista->setCurrentIndex(vista->model()->index(2, 0));
    // Row 2 is a cash-book entry.
    EXPECT_EQ(schedeMostrate([&] { m.DBG_MOVIMENTIDblClick(); }), QList<int>());
    vista->setCurrentIndex(vista->model()->index(0, 0));
    EXPECT_EQ(schedeMostrate([&] { m.DBG_MOVIMENTIDblClick(); }), QList<int>{1});
    vista->setCurrentIndex(vista->model()->index(0, 0));
    // Row 0 is a card, so Elimina leaves the four rows.
    QTest::mouseClick(w<QPushButton>(m, "BT_ELIMINA"), Qt::LeftButton);
    EXPECT_EQ(vista->model()->rowCount(), 4);
    vista->setCurrentIndex(vista->model()->index(2, 0));
    // Row 2 is entry 10: it is deleted, its link on card 1 is cleared, and the money-in total
    // falls to zero.
    QTest::mouseClick(w<QPushButton>(m, "BT_ELIMINA"), Qt::LeftButton);
    EXPECT_EQ(vista->model()->rowCount(), 3);
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = 1")).toInt(), 0);
    EXPECT_EQ(testo(m, "LBL_ENTRATA"), s("0,00"));
}

// Each test runs once for every database backend available.
INSTANTIATE_TEST_SUITE_P(Backend, FinestreSchedario, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
