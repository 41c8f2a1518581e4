// The supply forms driven from the main window, offscreen on SQLite: goods receipt by barcode,
// goods loading followed by the booking situation's check, the situation from the side bar and
// from the account browser.

#include "supply_fixture.h"

#include "core/records/records.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "masterdata/account_browser.h"
#include "reservations/engine.h"
#include "reservations/forms/booking_situation_form.h"
#include "reservations/forms/goods_loading_form.h"
#include "reservations/forms/goods_receipt_form.h"
#include "reservations/register.h"
#include "schools/forms/school_windows.h"
#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QHeaderView>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

namespace
{

using fixture::s;

// Supplier account code used throughout: SetUp creates its account and associates publisher 5 with
// it, the publisher every `titolo` gets by default, and the order documents are issued to it.
constexpr int kFornitore = 900;

// Runs the supply forms inside a shown main window, on top of the archive whose association and
// advance tables the base fixture empties.
class FinestreFornitura : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        // The clock is frozen to 20/09/2024 before the data module and main window are created,
        // and released in TearDown.
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        Accesso_dati = new TAccesso_dati;
        REGISTRA_FINESTRE_PRENOTAZIONI();
        FRM_MAIN = new TFRM_MAIN;
        FRM_MAIN->show();
        // Supplier 900, its association with publisher 5, title 7 (price 10, quantity 0) and
        // pupils 1..4; `ordinati` then finds these pupils already present and books them without
        // creating them again.
        anagrafica(kFornitore, "F");
        associa(5, kFornitore);
        titolo(7);
        for (int c = 1; c <= 4; ++c)
            alunno(c, QString::number(c));
    }
    void TearDown() override
    {
        // The four commands go back to empty handlers before the main window and data module are
        // deleted, in the reverse of their creation order.
        for (const QString &c : {Comandi::CARICAMENTO_CON_ASSEGNAMENTO, Comandi::CARICAMENTO_MERCE,
                                 Comandi::SITUAZIONE, ComandiAnagrafica::SITUAZIONE_PRENOTAZIONI})
            REGISTRA_COMANDO(c, {});
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
        // A null date undoes the freeze set in SetUp.
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    // Hands the next modal dialog, a D, to `fai`, and closes it afterwards if still open.
    template <class D> void quandoAperta(std::function<void(D &)> fai, bool &visto)
    {
        sulDialogo<D>(std::move(fai), &visto);
    }
    void digita(QLineEdit *campo, const QString &testo)
    {
        // The Return key confirms the field the way a scanner's trailing Enter would, so the
        // form's handler runs right away.
        campo->setText(testo);
        QTest::keyClick(campo, Qt::Key_Return);
    }
};

// Order 200 of 05/09/2024 asks the supplier for 4 copies of title 7, and pupils 1..4 each have one
// copy ordered (state 1). Scanning with 3 copies fills three pupils and leaves pupil 4 waiting, as
// the final `stati` shows.
TEST_P(FinestreFornitura, EvasioneDaCodiceABarreDalSistemaOrdini)
{
    documento(200, 10, kFornitore, QDate(2024, 9, 5));
    rigaDoc(200, 7, "O", 4);
    ordinati(7, {1, 1, 1, 1});
    int aperta = 0;
    // Records which title the grid's double click asks to open; the handler is cleared again at
    // the end.
    REGISTRA_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, [&](QWidget *, int libro, double) { aperta = libro; });
    bool visto = false;
    quandoAperta<TFRM_CB_EVASIORINI>(
        [&](TFRM_CB_EVASIORINI &f) {
            EXPECT_TRUE(w<QCheckBox>(f, "CB_SMARCAORDINE")->isChecked());
            auto *elenco = w<QTableView>(f, "SG_ELENCO");
            // A scan changes the grids row by row: none is redrawn whole.
            QList<std::shared_ptr<QSignalSpy>> ridisegni;
            for (QTableView *g : {elenco, f.riepilogoTitoli(), f.riepilogoOrdini()})
                ridisegni << std::make_shared<QSignalSpy>(g->model(), &QAbstractItemModel::modelReset);
            digita(w<QLineEdit>(f, "N_COPIE"), s("3"));
            digita(w<QLineEdit>(f, "E_CB"), ean(7));
            const auto cella = [](QTableView *g, int r, int c) {
                return g->model()->index(r, c).data().toString();
            };
            // Three rows, one per copy typed in N_COPIE, although 4 were ordered; the order
            // summary still shows the 4 ordered.
            ASSERT_EQ(elenco->model()->rowCount(), 3);
            EXPECT_EQ(cella(elenco, 0, 2), s("(1) Cognome1 Nome"));
            EXPECT_EQ(cella(elenco, 0, 3), s("[88-7]Libro 7"));
            EXPECT_EQ(cella(elenco, 2, 7), s("Ordine n°200 del 05/09/2024"));
            EXPECT_EQ(cella(f.riepilogoTitoli(), 0, 2), s("3"));
            EXPECT_EQ(cella(f.riepilogoOrdini(), 0, 4), s("4"));
            // Every shown heading fits its column, the narrow quantity columns too.
            for (QTableView *g : {elenco, f.riepilogoTitoli(), f.riepilogoOrdini()}) {
                for (int c = 0; c < g->model()->columnCount(); ++c) {
                    if (!g->isColumnHidden(c)) {
                        EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c))
                            << g->objectName().toStdString() << " " << c;
                    }
                }
            }
            // The barcode field empties for the next scan while the copy count stays for reuse.
            EXPECT_TRUE(w<QLineEdit>(f, "E_CB")->text().isEmpty());
            EXPECT_EQ(w<QLineEdit>(f, "N_COPIE")->text(), s("3"));
            emit elenco->doubleClicked(elenco->model()->index(1, 2));
            EXPECT_EQ(aperta, 7);
            // A code matching no ordered title only adds a message; the spies below must still
            // read zero.
            digita(w<QLineEdit>(f, "E_CB"), s("0000"));
            EXPECT_EQ(messaggi->messages.value(0), s("Articolo non presente in ordine."));
            for (const auto &ridisegno : ridisegni)
                EXPECT_EQ(ridisegno->count(), 0);
            // This button ends with the scans kept: after the dialog, 3 copies stand as type C
            // movements.
            w<QAbstractButton>(f, "abcPicSpeedBtn2")->click();
        },
        visto);
    FRM_MAIN->TW_SISTEMAORDINI()->findChild<QAbstractButton *>(s("BT_CB_EVASIORINI"))->click();
    EXPECT_TRUE(visto);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE TIPO = 'C'")), 3);
    // Pupils 1..3 move from state 1 to 2; pupil 4, beyond the 3 copies, stays at 1.
    EXPECT_EQ(stati(7), s("1=2 2=2 3=2 4=1"));
    REGISTRA_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, {});
}

// Closing from the title bar with scans pending asks once whether to save. Annulla keeps the form
// with its 3 rows, NonSalvare writes nothing, Salva writes the 3 copies. The cases share the
// archive, so the running sum reads 0, 0, then 3.
TEST_P(FinestreFornitura, EvasioneChiusaConLettureNonSalvateChiedePrima)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        double caricate;
        bool chiusa;
    } casi[] = {{S::Annulla, 0, false}, {S::NonSalvare, 0, true}, {S::Salva, 3, true}};
    documento(200, 10, kFornitore, QDate(2024, 9, 5));
    rigaDoc(200, 7, "O", 4);
    ordinati(7, {1, 1, 1, 1});
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        bool visto = false;
        quandoAperta<TFRM_CB_EVASIORINI>(
            [&](TFRM_CB_EVASIORINI &f) {
                digita(w<QLineEdit>(f, "N_COPIE"), s("3"));
                digita(w<QLineEdit>(f, "E_CB"), ean(7));
                // Emptied so the count below sees only the question raised by this close.
                messaggi->messages.clear();
                messaggi->saveAnswers = {c.risposta};
                f.reject(); // closed from the title bar
                EXPECT_EQ(messaggi->messages.count(kSalvareModifiche), 1);
                EXPECT_EQ(f.isVisible(), !c.chiusa);
                if (!c.chiusa) {
                    // still there to be saved; asked again, No drops the scans
                    EXPECT_EQ(w<QTableView>(f, "SG_ELENCO")->model()->rowCount(), 3);
                    messaggi->saveAnswers = {S::NonSalvare};
                    f.reject();
                    EXPECT_FALSE(f.isVisible());
                }
            },
            visto);
        FRM_MAIN->TW_SISTEMAORDINI()->findChild<QAbstractButton *>(s("BT_CB_EVASIORINI"))->click();
        EXPECT_TRUE(visto);
        EXPECT_DOUBLE_EQ(numero(s("SELECT COALESCE(SUM(QTA), 0) FROM TB_MOVIMENTO WHERE TIPO = 'C'")),
                         c.caricate);
    }
}

// Pupils 1 and 2 have title 7 booked but not ordered (state 0), so the scan shows 2 booked and the
// not-ordered label. Copies 1 then 2 on the same title give one row of 3. Closing opens the
// situation in mode 1, which checks by itself and moves both pupils to state 2.
TEST_P(FinestreFornitura, CaricamentoMerceEPoiLaVerificaDaSola)
{
    ordinati(7, {1, 1}, 0, 0);
    bool carico = false;
    bool situazione = false;
    quandoAperta<TFRM_CARICAMENTO_MERCE>(
        [&](TFRM_CARICAMENTO_MERCE &f) {
            digita(w<QLineEdit>(f, "E_CB"), ean(7));
            EXPECT_TRUE(w<QWidget>(f, "Panel2")->isVisible());
            EXPECT_EQ(w<QLabel>(f, "L_PRENOTATA")->text(), s("2"));
            EXPECT_TRUE(w<QLabel>(f, "L_NON_ORDINATO")->isVisible());
            digita(w<QLineEdit>(f, "N_COPIE"), s("1"));
            // A second scan of the same title adds to its row, without redrawing the grid.
            QAbstractItemModel *libri = w<QTableView>(f, "SG_LIBRI")->model();
            QSignalSpy azzerata(libri, &QAbstractItemModel::modelReset);
            QSignalSpy cambiata(libri, &QAbstractItemModel::dataChanged);
            digita(w<QLineEdit>(f, "E_CB"), ean(7));
            digita(w<QLineEdit>(f, "N_COPIE"), s("2"));
            ASSERT_EQ(libri->rowCount(), 1);
            EXPECT_EQ(libri->index(0, 2).data().toString(), s("3"));
            EXPECT_EQ(azzerata.count(), 0);
            EXPECT_EQ(cambiata.count(), 1);
            digita(w<QLineEdit>(f, "E_CB"), s("nessuno"));
            digita(w<QLineEdit>(f, "N_COPIE"), s("1"));
            EXPECT_TRUE(messaggi->messages.contains(s("Articolo non identificato !")));
            // Armed before the closing click, because the situation opens modally from within the
            // loading form's close.
            quandoAperta<TFRM_SITUAZIONEGENERALE>(
                [&](TFRM_SITUAZIONEGENERALE &g) {
                    EXPECT_EQ(g.MODO, 1);
                    EXPECT_FALSE(w<QWidget>(g, "Panel1")->isVisible());
                    EXPECT_TRUE(g.Timer1.isActive());
                    // it runs its check on its timer, then closes itself
                    EXPECT_TRUE(QTest::qWaitFor([&g] { return !g.isVisible(); }, 5000));
                },
                situazione);
            w<QAbstractButton>(f, "abcPicSpeedBtn2")->click();
        },
        carico);
    FRM_MAIN->TW_SISTEMAORDINI()->findChild<QAbstractButton *>(s("BT_CARICAMENTO_MERCE"))->click();
    EXPECT_TRUE(carico);
    EXPECT_TRUE(situazione);
    EXPECT_TRUE(messaggi->messages.contains(s("Termine Caricamento")));
    // The situation closed itself after its check, which gave the 3 loaded copies.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Stock of title 7 goes from 0 to the 3 copies loaded.
    EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")), 3);
    EXPECT_EQ(stati(7), s("1=2 2=2"));
}

// Same save question on the loading form; the cases share the archive and only Salva writes stock,
// bringing title 7 from 0 to 2.
TEST_P(FinestreFornitura, CaricoChiusoConTitoliNonSalvatiChiedePrima)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        double qta;
        bool chiusa;
    } casi[] = {{S::Annulla, 0, false}, {S::NonSalvare, 0, true}, {S::Salva, 2, true}};
    ordinati(7, {1, 1}, 0, 0);
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        bool carico = false;
        bool situazione = false;
        quandoAperta<TFRM_CARICAMENTO_MERCE>(
            [&](TFRM_CARICAMENTO_MERCE &f) {
                digita(w<QLineEdit>(f, "E_CB"), ean(7));
                digita(w<QLineEdit>(f, "N_COPIE"), s("2"));
                // Only saving opens the situation check, so its handler is armed in that case
                // alone, and `situazione` is otherwise not checked.
                if (c.risposta == S::Salva)
                    quandoAperta<TFRM_SITUAZIONEGENERALE>(
                        [&](TFRM_SITUAZIONEGENERALE &g) {
                            EXPECT_TRUE(QTest::qWaitFor([&g] { return !g.isVisible(); }, 5000));
                        },
                        situazione);
                messaggi->messages.clear();
                messaggi->saveAnswers = {c.risposta};
                f.reject(); // "&Esci" or the title bar
                EXPECT_EQ(messaggi->messages.count(kSalvareModifiche), 1);
                EXPECT_EQ(f.isVisible(), !c.chiusa);
                if (!c.chiusa) {
                    // Annulla leaves the loaded title in the grid, so a second close can still
                    // drop it.
                    EXPECT_EQ(w<QTableView>(f, "SG_LIBRI")->model()->rowCount(), 1);
                    messaggi->saveAnswers = {S::NonSalvare};
                    f.reject();
                    EXPECT_FALSE(f.isVisible());
                }
            },
            carico);
        FRM_MAIN->TW_SISTEMAORDINI()->findChild<QAbstractButton *>(s("BT_CARICAMENTO_MERCE"))->click();
        EXPECT_TRUE(carico);
        EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")), c.qta);
    }
}

// Title 8 belongs to publisher 6, which is not associated with the supplier. Title 7 bookings have
// states 0, 0, 1, 2, and title 8 one booking in state 3.
TEST_P(FinestreFornitura, SituazioneDallaBarraEDalleAnagraficheDiUnFornitore)
{
    titolo(8, 10, 6);
    const int statiAlunni[] = {0, 0, 1, 2};
    for (int c = 1; c <= 4; ++c)
        prenota({.cliente = c, .libro = 7, .stato = statiAlunni[c - 1]});
    prenota({.cliente = 1, .libro = 8, .stato = 3});
    bool visto = false;
    quandoAperta<TFRM_SITUAZIONEGENERALE>(
        [&](TFRM_SITUAZIONEGENERALE &g) {
            EXPECT_EQ(g.MODO, 0);
            // Four slices for the four distinct states; total 50,00 is 5 bookings at price 10.
            EXPECT_EQ(g.Series1()->count(), 4);
            EXPECT_EQ(w<QLabel>(g, "L_TOTALE")->text(), s("50,00"));
            EXPECT_EQ(w<QLabel>(g, "L_PAUSA")->text(), s("__________"));
            g.reject();
        },
        visto);
    ASSERT_TRUE(ESEGUI_COMANDO(Comandi::SITUAZIONE));
    EXPECT_TRUE(visto);

    visto = false;
    // The account command works on the current account, here the supplier.
    ANAGRAFICA_CORRENTE.CODICE = kFornitore;
    quandoAperta<TFRM_SITUAZIONEGENERALE>(
        [&](TFRM_SITUAZIONEGENERALE &g) {
            EXPECT_EQ(g.MODO, 2);
            EXPECT_EQ(g.FORNITORE, kFornitore);
            // Only title 7 counts for this supplier: states 0, 1, 2 give 3 slices, and 4 bookings
            // at 10 give 40,00.
            EXPECT_EQ(g.Series1()->count(), 3);
            EXPECT_EQ(w<QLabel>(g, "L_TOTALE")->text(), s("40,00"));
            // The check by hand, with the supplier's titles only.
            w<QAbstractButton>(g, "BACCHETTA_MAGICA")->click();
            EXPECT_EQ(w<QLabel>(g, "Stato_lbl")->text(), s("Termine Elaborazione"));
            g.reject();
        },
        visto);
    ASSERT_TRUE(ESEGUI_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOTAZIONI));
    EXPECT_TRUE(visto);
    // The supplier's check leaves title 8's booking in state 3.
    EXPECT_EQ(stati(8), s("1=3"));
}

// The suite runs on the SQLite backend only.
INSTANTIATE_TEST_SUITE_P(Backend, FinestreFornitura, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace
