// The electronic-invoice window offscreen on fixture documents (its summary labels and warnings)
// and the code-table window (pages, save button, a tax regime deleted only on Yes, a nature mapped
// to a VAT code in its grid).

#include "output/einvoice_fixture.h"
#include "output/forms/einvoice_form.h"
#include "output/forms/einvoice_tables_form.h"
#include "support/test_main_forms.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace
{

using namespace fe;

// Runs the window tests on the e-invoice archive.
class FinestraFE : public ArchivioFE
{
  protected:
    // Looks for a label first, then a plain-text box, by object name. If neither exists, it
    // records a failure naming the widget and returns empty text.
    QString testo(QWidget *w, const char *nome)
    {
        if (auto *l = w->findChild<QLabel *>(QLatin1String(nome)))
            return l->text();
        if (auto *m = w->findChild<QPlainTextEdit *>(QLatin1String(nome)))
            return m->toPlainText();
        ADD_FAILURE() << nome;
        return {};
    }
};

TEST_P(FinestraFE, SummaryOfAPrivateCustomerInvoice)
{
    soldi::Testata t;
    t.pagamento = 1;
    // Two lines: 18.5 × 2 on VAT code 4 at 4%, and 1.2 × 10 on code 1 at 22%.
    const int doc = documentoFE(t, {{s("Libro"), 18.5, 2, 4, 4}, {s("Quaderno"), 1.2, 10, 1, 22}});
    // Gives every due row bank 7 and company 1, so Label6 lists the company IBAN.
    esegui(s("UPDATE TB_SCADENZIARIO SET COD_BANCA_PRESENTAZIONE = 7, COD_DITTA = 1"));
    TFRM_MODULO_PA finestra;
    finestra.CODICE_DOCUMENTO = doc;
    finestra.show();
    // Lets the work queued by showing the window run before the labels are read.
    QApplication::processEvents();
    EXPECT_TRUE(finestra.windowTitle().startsWith(s("Modulo esportazione documenti P.A. - ")));
    EXPECT_EQ(testo(&finestra, "Label2"), QString::number(doc));
    EXPECT_EQ(testo(&finestra, "Label1"), s("- Sistema fatturazione verso i privati "));
    EXPECT_TRUE(finestra.findChild<QLabel *>(s("Label1"))->styleSheet().contains(s("green")));
    EXPECT_EQ(testo(&finestra, "Label3"), s("- Mail PEC del destinatario non presente "));
    EXPECT_EQ(testo(&finestra, "Label5"), s("- Numero di articoli : 2"));
    EXPECT_EQ(testo(&finestra, "Label6"),
              s("- Presenti in scadenza i pagamenti : IT60X0542811101000000123456"));
    EXPECT_EQ(testo(&finestra, "Label7"), s("Nome file elaborato : ") + finestra.PERCORSO_FILE);
    // 00001 because SetUp removed the progressive counter.
    EXPECT_TRUE(testo(&finestra, "Label8").startsWith(s("- Progressivo Invio : 00001")));
    EXPECT_TRUE(testo(&finestra, "Label9").startsWith(s("Esigibilità IVA [I] : ")));
    EXPECT_TRUE(testo(&finestra, "Memo1").contains(s(" Numero [DettaglioLinee] : 2")));
    EXPECT_EQ(testo(&finestra, "MESSAGGI_ERRORE"), QString());
    EXPECT_EQ(finestra.findChild<QStatusBar *>(s("SB_MESSAGGI"))->currentMessage(), cartella);
    QStringList pannello;
    for (const QLabel *l : finestra.findChild<QWidget *>(s("P_ANAGRAFICA"))->findChildren<QLabel *>())
        pannello << l->text();
    EXPECT_TRUE(pannello.join(QLatin1Char(' ')).contains(s("ROSSI MARIO")))
        << pannello.join(s("|")).toStdString();
    EXPECT_TRUE(QFile::exists(finestra.PERCORSO_FILE));
    // The file the window wrote must also pass the XSD.
    EXPECT_EQ(validaSchema(finestra.PERCORSO_FILE), QString());
}

TEST_P(FinestraFE, DeferredInvoiceWithAWrongLineRateIsWrittenWithItsWarning)
{
    soldi::Testata ddt;
    ddt.tipo = 3;
    ddt.numero = s("31");
    // The transport document's line uses VAT code 1 with rate 4, and it is not posted.
    const int nota = documentoFE(ddt, {{s("Libro IVA sbagliata"), 10, 1, 1, 4}}, false);
    soldi::Testata f;
    f.tipo = 5;
    // The invoice has no lines of its own and takes its content from the linked transport
    // document.
    const int doc = documento(f);
    collega(doc, {nota});
    TFRM_MODULO_PA finestra;
    finestra.CODICE_DOCUMENTO = doc;
    finestra.show();
    QApplication::processEvents();
    EXPECT_TRUE(
        testo(&finestra, "MESSAGGI_ERRORE")
            .startsWith(s("ERRORE CODICE IVA ERRATO NELLA REGISTRAZIONE SUL DOCUMENTO :\n - DDT  N. 31 "
                          "Articolo : Libro IVA sbagliata")));
    EXPECT_FALSE(finestra.PERCORSO_FILE.isEmpty());
    // No due rows exist, because neither document was posted.
    EXPECT_EQ(testo(&finestra, "Label6"), s("- Non Presenti pagamenti in scadenza "));
}

TEST_P(FinestraFE, PublicBodyWithoutOfficeCodeIsRefused)
{
    soldi::Testata t;
    t.anagrafica = 3;
    const int doc = documentoFE(t, {{s("Libro"), 10, 1, 1, 22}});
    // The office code is blanked only after posting, so the window meets a public body without it.
    esegui(s("UPDATE TB_ANAGRAFICA SET NOTE = '' WHERE CODICE = 3"));
    TFRM_MODULO_PA finestra;
    finestra.CODICE_DOCUMENTO = doc;
    finestra.show();
    QApplication::processEvents();
    EXPECT_TRUE(finestra.PERCORSO_FILE.isEmpty());
    // The document named, and what to correct.
    EXPECT_TRUE(messaggi->messages.contains(s("Fattura n. 1: ") + fatturapa::MSG_CUU_ASSENTE))
        << messaggi->messages.join(s("\n")).toStdString();
    EXPECT_EQ(testo(&finestra, "Label1"), s("- Codice Univoco ufficio: ! ASSENTE ! "));
    EXPECT_TRUE(testo(&finestra, "MESSAGGI_ERRORE").contains(fatturapa::MSG_CUU_ASSENTE));
}

TEST_P(FinestraFE, CodeTablesPagesSaveButtonAndRegimeDeletion)
{
    TFRM_TABELLE_PA tabelle;
    tabelle.show();
    auto *pagine = tabelle.findChild<QTabWidget *>(s("PageControl1"));
    auto *salva = tabelle.findChild<QPushButton *>(s("SB_SALVA"));
    // For each page: its index, tab title, table label and whether saving is enabled there.
    const struct {
        int pagina;
        const char *titolo;
        const char *etichetta;
        bool salva;
    } casi[] = {{0, "Tipo Cassa", "Tabella : TB_PA_TIPOCASSA", false},
                {1, "Natura Iva", "Tabella : TB_PA_NATURA", true},
                {2, "Regime Fiscale", "Tabella : TB_PA_REGIMEFISCALE", false},
                {3, "Modalità Pagamento", "Tabella : TB_PA_MODALITAPAGAMENTO", true}};
    for (const auto &c : casi) {
        pagine->setCurrentIndex(c.pagina);
        EXPECT_EQ(pagine->tabText(c.pagina), s(c.titolo));
        EXPECT_EQ(testo(&tabelle, "ETICHETTA_TABELLA"), s(c.etichetta));
        EXPECT_EQ(salva->isEnabled(), c.salva) << c.titolo;
    }
    // Rows of the first page's grid.
    EXPECT_EQ(tabelle.findChild<QTableView *>(s("DBGrid1"))->model()->rowCount(), 3);

    // A nature mapped to a VAT code in its grid.
    pagine->setCurrentIndex(1);
    auto *nature = tabelle.findChild<QTableView *>(s("DBGrid2"))->model();
    int colonna = -1, riga = -1;
    // The column is found by header name, ignoring case, and the row by the N4 text in column 0.
    for (int c = 0; c < nature->columnCount(); ++c)
        if (nature->headerData(c, Qt::Horizontal).toString().compare(s("COD_IVA"), Qt::CaseInsensitive) == 0)
            colonna = c;
    for (int r = 0; r < nature->rowCount(); ++r)
        if (nature->index(r, 0).data().toString() == s("N4"))
            riga = r;
    ASSERT_GE(colonna, 0);
    ASSERT_GE(riga, 0);
    // The edit goes through the grid's model and must reach TB_PA_NATURA.
    EXPECT_TRUE(nature->setData(nature->index(riga, colonna), 5));
    EXPECT_EQ(numero(s("SELECT COD_IVA FROM TB_PA_NATURA WHERE CODICE = 'N4'")), 5);

    // A tax regime: No keeps it, Yes deletes it.
    pagine->setCurrentIndex(2);
    auto *regimi = tabelle.findChild<QTableView *>(s("DBGrid3"));
    const int prima = regimi->model()->rowCount();
    regimi->setCurrentIndex(regimi->model()->index(0, 0));
    // answers holds the replies to the next questions; false answers No.
    messaggi->answers = {false};
    tabelle.DBGrid3DblClick();
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_PA_REGIMEFISCALE")), prima);
    messaggi->answers = {true};
    tabelle.DBGrid3DblClick();
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_PA_REGIMEFISCALE")), prima - 1);
    // The first grid row is RF01, the one deleted.
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_PA_REGIMEFISCALE WHERE CODICE = 'RF01'")), 0);
    EXPECT_TRUE(messaggi->messages.contains(s("Vuoi ELIMINARE il REGIME FISCALE selezionato ?")));
}

// Runs on the SQLite backend only.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraFE, ::testing::Values(db::Backend::SQLite), testdb::BackendName());

} // namespace
