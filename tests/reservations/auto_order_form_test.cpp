// The automatic orders driven from the main window and from the account browser's command,
// offscreen on SQLite: the generation on show, the save with its order print-out read back from
// the PDF, the refused second generation, and the supplier order print on its own.

#include "supply_fixture.h"

#include "core/records/records.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "documents/printing.h"
#include "masterdata/account_browser.h"
#include "output/forms/supplier_order_print.h"
#include "platform/report/report_pdf.h"
#include "reservations/engine.h"
#include "reservations/forms/arrivals_print.h"
#include "reservations/forms/auto_order_form.h"
#include "reservations/forms/auto_return_form.h"
#include "reservations/forms/booking_situation_form.h"
#include "reservations/register.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

namespace
{

using fixture::s;

// Runs the order windows under a visible main window with the clock frozen. Each report print goes
// to a numbered PDF in a temporary folder, and its path is kept in m_stampe.
class FinestraOrdiniAutomatici : public fixture::ArchivioFornitura
{
  protected:
    // Restored first in TearDown, undoing the SERVIZI() overrides made by SetUp and the tests.
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        // Fixes the orders' day; TearDown passes an empty date to release the clock.
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        Accesso_dati = new TAccesso_dati;
        REGISTRA_FINESTRE_PRENOTAZIONI();
        FRM_MAIN = new TFRM_MAIN;
        FRM_MAIN->show();
        // The %1 takes the number of prints so far: the first report lands in ordine0.pdf, the
        // second in ordine1.pdf.
        m_pdf = m_dir.path() + s("/ordine%1.pdf");
        SERVIZI().stampaOrdineFornitore = STAMPA_ORDINE_FORNITORE;
        // The index is read before the append, so the exported file and the recorded path share
        // one number.
        SERVIZI().stampaReport = testservizi::STAMPE_A([this](report::Report &r) {
            ASSERT_TRUE(r.ExportPdf(m_pdf.arg(m_stampe.size())));
            m_stampe << m_pdf.arg(m_stampe.size());
        });
        anagrafica(900, "F");
        anagrafica(901, "F");
        associa(5, 900);
        associa(6, 901);
        // Names publishers 5 and 6, which are tied to suppliers 900 and 901, so the grid and the
        // print can show publisher names.
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli'), (6, 'Mondadori')"));
        // Title 7 comes from publisher 5 (supplier 900) and title 8 from publisher 6 (supplier
        // 901).
        titolo(7, 10, 5);
        titolo(8, 10, 6);
        esegui(s("UPDATE TB_ARTICOLO SET L_VOLUME = 99, L_EDIZIONE = '3', L_ISBN = '88-7' WHERE CODICE = 7"));
        // Title 7: clients 1 and 2 wait for one copy each. Title 8: client 11 waits for two. All
        // start in state 0, which the tests later see become 1.
        ordinati(7, {1, 1}, 0, 0);
        ordinati(8, {2}, 10, 0);
    }
    void TearDown() override
    {
        serviziPrima.ripristina();
        SERVIZI().stampaOrdineFornitore = nullptr;
        // Registers an empty action for each command the windows registered, so no handler from
        // this test stays registered.
        for (const QString &c : {Comandi::GENERAZIONE_ORDINI, ComandiAnagrafica::GENERA_ORDINE,
                                 ComandiAnagrafica::GENERAZIONE_RESE})
            REGISTRA_COMANDO(c, {});
        // Globals are deleted in reverse order of creation and reset to null.
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    // Hands the next modal TFRM_AUTOORDINE to `fai` once its generation, which runs after the
    // window is shown, is done (or at once, with generata false).
    void quandoAperta(std::function<void(TFRM_AUTOORDINE &)> fai, bool &visto, bool generata = true)
    {
        sulDialogo<TFRM_AUTOORDINE>(
            [fai = std::move(fai), generata](TFRM_AUTOORDINE &f) {
                // Waiting lets the handler go (deferred deletions run): what it holds is copied first.
                const std::function<void(TFRM_AUTOORDINE &)> azione = fai;
                // Waits up to 20 seconds for the first generation; on timeout it records a failure
                // and skips the action.
                if (generata && !QTest::qWaitFor([&f] { return f.generazioni() > 0; }, 20000)) {
                    ADD_FAILURE() << "generazione non eseguita";
                    return;
                }
                azione(f);
            },
            &visto);
    }
    // Deleted with the fixture, together with every PDF written into it.
    QTemporaryDir m_dir;
    QString m_pdf;
    // Paths of the printed reports, in print order.
    QStringList m_stampe;
};

TEST_P(FinestraOrdiniAutomatici, GenerazioneESalvataggioDalSistemaOrdini)
{
    bool visto = false;
    // Registered before the click, because the modal dialog blocks until the callback closes it.
    quandoAperta(
        [&](TFRM_AUTOORDINE &f) {
            QAbstractItemModel *g = f.findChild<QTableView *>(s("SG_LIBRI"))->model();
            const auto cella = [g](int r, int c) { return g->index(r, c).data().toString(); };
            ASSERT_EQ(g->rowCount(), 2);
            EXPECT_EQ(cella(0, 0), s("Libro 7, Autore vol. 99"));
            EXPECT_EQ(cella(0, 1), s("Zanichelli"));
            // Column 2 holds the copies to order: two reservations of one copy on title 7 give 2.
            EXPECT_EQ(cella(0, 2), s("2"));
            // The second row is title 8, whose supplier is account 901.
            EXPECT_EQ(cella(1, 3), s("Conto 901"));
            // Title 7's price of 10, formatted with a decimal comma.
            EXPECT_EQ(cella(0, 7), s("10,00"));
            // Column 6 is the written flag: 0 before the save, 1 after it.
            EXPECT_EQ(cella(0, 6), s("0"));
            // A second generation is refused and adds nothing.
            f.findChild<QAbstractButton *>(s("BTN_GENARA"))->click();
            EXPECT_TRUE(messaggi->messages.contains(s("Generazione già eseguita ! ")));
            EXPECT_EQ(g->rowCount(), 2);
            EXPECT_EQ(f.generazioni(), 1);
            // The save marks the rows written one by one, without redrawing the grid.
            QSignalSpy ridisegnata(g, &QAbstractItemModel::modelReset);
            f.findChild<QAbstractButton *>(s("abcPicSpeedBtn2"))->click();
            EXPECT_EQ(cella(0, 6), s("1"));
            EXPECT_EQ(ridisegnata.count(), 0);
        },
        visto);
    // Opens the dialog; the callback runs inside its modal loop, so visto is set once this click
    // returns.
    FRM_MAIN->TW_SISTEMAORDINI()->findChild<QAbstractButton *>(s("BT_GENERAZIONE_ORDINI"))->click();
    ASSERT_TRUE(visto);
    EXPECT_TRUE(messaggi->messages.contains(s("FINE ")));
    // After the save every reservation of both titles is in state 1.
    EXPECT_EQ(stati(7), s("1=1 2=1"));
    EXPECT_EQ(stati(8), s("11=1"));
    // One print per supplier: 900 first, then 901.
    ASSERT_EQ(m_stampe.size(), 2);
    const QString primo = reportpdf::pdfText(m_stampe[0]);
    EXPECT_TRUE(primo.contains(s("Elenco dei titoli in ordine")));
    EXPECT_TRUE(primo.contains(s("Conto 900")));
    EXPECT_TRUE(primo.contains(s("Zanichelli")));
    // The print shows "vol. Unico" even though the title's volume is 99, and edition 3 from SetUp.
    EXPECT_TRUE(primo.contains(s("Libro 7 vol. Unico , Ediz. 3"))) << primo.toStdString();
    // The code printed is 978 followed by the ISBN set in SetUp.
    EXPECT_TRUE(primo.contains(s("[97888-7]")));
    // The total counts copies: title 7's two copies here, title 8's two copies in the second
    // print.
    EXPECT_TRUE(primo.contains(s("Totale titoli da ordinare 2")));
    // Title 8 belongs to supplier 901, so it stays off supplier 900's print.
    EXPECT_FALSE(primo.contains(s("Libro 8")));
    EXPECT_TRUE(reportpdf::pdfText(m_stampe[1]).contains(s("Totale titoli da ordinare 2")));
}

TEST_P(FinestraOrdiniAutomatici, DalleAnagraficheSoloIlFornitoreScelto)
{
    bool visto = false;
    quandoAperta(
        [&](TFRM_AUTOORDINE &f) {
            EXPECT_EQ(f.FORNITORE, 901);
            EXPECT_TRUE(f.windowTitle().startsWith(s("Generazione ORDINE per ")));
            QAbstractItemModel *g = f.findChild<QTableView *>(s("SG_LIBRI"))->model();
            ASSERT_EQ(g->rowCount(), 1);
            // Column 4 holds the title code: only title 8, from supplier 901, is generated.
            EXPECT_EQ(g->index(0, 4).data().toString(), s("8"));
            // With the order box unchecked, the save writes without printing, which the empty
            // m_stampe confirms.
            f.findChild<QCheckBox *>(s("CB_ORDINE"))->setChecked(false);
            f.findChild<QAbstractButton *>(s("abcPicSpeedBtn2"))->click();
        },
        visto);
    // The command reads the current account, so it must be set before the call.
    ANAGRAFICA_CORRENTE.CODICE = 901;
    ASSERT_TRUE(ESEGUI_COMANDO(ComandiAnagrafica::GENERA_ORDINE));
    EXPECT_TRUE(visto);
    EXPECT_TRUE(m_stampe.isEmpty());
    EXPECT_EQ(stati(8), s("11=1"));
    // Title 7 belongs to another supplier, so its reservations stay in state 0.
    EXPECT_EQ(stati(7), s("1=0 2=0"));
}

// From a supplier's account the window is on screen before its work starts; the general check
// runs in the booking situation (mode 1, the supplier's titles) with its bar, the order window
// naming the step under the hourglass; the generation then names its steps as they start.
TEST_P(FinestraOrdiniAutomatici, LaFinestraSiMostraPrimaDelLavoroEDiceIlPasso)
{
    bool visto = false;
    bool situazione = false;
    QStringList passi;
    // With generata false, the callback runs as soon as the window shows, before any generation.
    quandoAperta(
        [&](TFRM_AUTOORDINE &f) {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.generazioni(), 0);
            auto *stato = f.findChild<QLabel *>(s("L_STATO"));
            ASSERT_NE(stato, nullptr);
            // Registered inside the order window's callback, so it catches the check window that
            // the order window opens.
            sulDialogo<TFRM_SITUAZIONEGENERALE>(
                [&](TFRM_SITUAZIONEGENERALE &g) {
                    EXPECT_EQ(g.MODO, 1);
                    EXPECT_EQ(g.FORNITORE, 901);
                    EXPECT_EQ(stato->text(), s("Verifica generale distribuzione libri"));
                    EXPECT_NE(QApplication::overrideCursor(), nullptr);
                    EXPECT_EQ(f.generazioni(), 0);
                    // it runs the check on its timer, then closes itself
                    EXPECT_TRUE(QTest::qWaitFor([&g] { return !g.isVisible(); }, 10000));
                },
                &situazione);
            // The steps as the status line shows them, one after the other.
            QTimer passo;
            // A zero-interval timer samples the status line on each event-loop pass and records
            // each new non-empty text once.
            QObject::connect(&passo, &QTimer::timeout, [&] {
                if (!stato->text().isEmpty() && (passi.isEmpty() || passi.constLast() != stato->text()))
                    passi << stato->text();
            });
            passo.start(0);
            ASSERT_TRUE(QTest::qWaitFor([&f] { return f.generazioni() > 0; }, 20000));
            // The status line is hidden once the generation is done.
            EXPECT_FALSE(stato->isVisible());
            EXPECT_EQ(f.findChild<QTableView *>(s("SG_LIBRI"))->model()->rowCount(), 1);
            // Closes without saving, so nothing is written.
            f.reject();
        },
        visto, false);
    ANAGRAFICA_CORRENTE.CODICE = 901;
    ASSERT_TRUE(ESEGUI_COMANDO(ComandiAnagrafica::GENERA_ORDINE));
    EXPECT_TRUE(visto);
    EXPECT_TRUE(situazione);
    EXPECT_TRUE(passi.contains(s("Verifica generale distribuzione libri")));
    EXPECT_TRUE(passi.contains(TESTO_FASE_ORDINI(FaseOrdini::Fabbisogno)));
}

TEST_P(FinestraOrdiniAutomatici, LaStampaDiUnDocumentoCheNonEOrdineNonHaTitoli)
{
    // Document 300 has type 3 and a title 7 line of 4, so it is not an order.
    documento(300, 3, 900, QDate(2024, 9, 1));
    rigaDoc(300, 7, "O", 4);
    // The print form is exported straight to a PDF, without the print service.
    TFRM_STORDINE st;
    st.COD_DOCUMENTO_STAMPA = 300;
    const QString file = m_dir.path() + s("/ddt.pdf");
    ASSERT_TRUE(st.ExportPdf(file));
    const QString testo = reportpdf::pdfText(file);
    EXPECT_TRUE(testo.contains(s("Elenco dei titoli in ordine")));
    EXPECT_FALSE(testo.contains(s("Libro 7")));
}

TEST_P(FinestraOrdiniAutomatici, ResaDalleAnagraficheUnaSolaVoltaPerCalcolo)
{
    carico(100, 900, 7, 5); // two copies go to the waiting pupils, three are returned
    bool visto = false;
    sulDialogo<TFRM_AUTORESE>([&](TFRM_AUTORESE &finestra) {
        auto *f = &finestra;
        visto = true;
        auto *salva = f->findChild<QAbstractButton *>(s("abcPicSpeedBtn4"));
        // Saving is disabled until a calculation has run.
        EXPECT_FALSE(salva->isEnabled());
        f->findChild<QAbstractButton *>(s("abcPicSpeedBtn1"))->click();
        auto *g = f->findChild<QTableView *>(s("DBGrid1"))->model();
        ASSERT_EQ(g->rowCount(), 1);
        // 5 copies loaded minus the 2 reserved in SetUp leaves 3 to return.
        EXPECT_EQ(g->index(0, 1).data().toString(), s("3"));
        salva->click();
        // Saving is disabled again after one save, so a calculation is saved only once.
        EXPECT_FALSE(salva->isEnabled());
        salva->click(); // a second press writes nothing
        f->reject();
    });
    ANAGRAFICA_CORRENTE.CODICE = 900;
    ASSERT_TRUE(ESEGUI_COMANDO(ComandiAnagrafica::GENERAZIONE_RESE));
    EXPECT_TRUE(visto);
    // Exactly one return document, whose 'S' movements total the 3 copies.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE RESA <> 0")), 1);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE TIPO = 'S'")), 3);
}

TEST_P(FinestraOrdiniAutomatici, StampaConsegneNuoviArriviEAnnullo)
{
    carico(100, 900, 7, 1); // the first pupil gets it before the print
    const QString pdf = m_dir.path() + s("/arrivi.pdf");
    // Every print in this test overwrites the same PDF, so each read sees the latest print.
    SERVIZI().stampaReport = testservizi::STAMPE_A([&](report::Report &r) { ASSERT_TRUE(r.ExportPdf(pdf)); });
    bool visto = false;
    sulDialogo<TFRM_STCONSEGNE>([&](TFRM_STCONSEGNE &finestra) {
        auto *f = &finestra;
        visto = true;
        // Queues one true answer for the question asked after the print.
        messaggi->answers = {true};
        f->findChild<QAbstractButton *>(s("Button1"))->click();
        const QString testo = reportpdf::pdfText(pdf);
        EXPECT_TRUE(testo.contains(s("Libro 7 vol. Unico , Ediz. 3"))) << testo.toStdString();
        // One copy arrived, for pupil 1, so the total is 1.
        EXPECT_TRUE(testo.contains(s("Totale titoli arrivati : 1")));
        EXPECT_TRUE(messaggi->messages.contains(s("Vuoi annullare questa stampa ?")));
        // Marked: the next new-arrivals print is empty, the complete one still lists it.
        messaggi->answers = {false};
        f->findChild<QAbstractButton *>(s("Button1"))->click();
        EXPECT_FALSE(reportpdf::pdfText(pdf).contains(s("Libro 7")));
        // The complete print, reached from its menu action, still lists title 7 after the marking.
        f->findChild<QAction *>(s("Stampacomplessivaconsegne1"))->trigger();
        EXPECT_TRUE(reportpdf::pdfText(pdf).contains(s("Libro 7")));
        f->reject();
    });
    ASSERT_TRUE(ESEGUI_COMANDO(Comandi::STAMPA_CONSEGNE_ARRIVI));
    EXPECT_TRUE(visto);
    // Pupil 1 now holds the copy (state 2); pupil 2 still waits (state 0).
    EXPECT_EQ(stati(7), s("1=2 2=0"));
}

// The windows are tested on SQLite only.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraOrdiniAutomatici, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace
