// The commission invoice window as a clerk uses it: opened from the type chooser, the taxable
// amount typed in the first row, the figures following it and the ENASARCO base button, a row
// of description added with Ins, amounts refused on later rows, saved and closed.

#include "accounts/editor_services.h"
#include "documents/editor/save_cascade.h"
#include "documents/forms/commission_invoice_form.h"
#include "documents/forms/type_chooser_form.h"
#include "support/grid_typing.h"
#include "support/money_archive.h"
#include "support/service_override.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace
{

using namespace soldi;

class FinestraProvvigioni : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) "
                 "VALUES (60, 'F', 'VERDI AGENTE', 'Bologna', 'BO')"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, FLAG_CONTABILIZZATO) "
                 "VALUES (40, 'Fattura provvigioni', 'FC', 0)"));
        INSTALLA_SERVIZI_CASCATA();
        ANAGRAFICA_CORRENTE = SCH_ANAGRAFICA();
        ANAGRAFICA_CORRENTE.CODICE = 60;
        ANAGRAFICA_CORRENTE.COD_TIPO = s("F");
        ANAGRAFICA_CORRENTE.RAGSOC = s("VERDI AGENTE");
        ANAGRAFICA_CORRENTE.FISC_LOCALITA = s("Bologna");
        ANAGRAFICA_CORRENTE.FISC_PROV = s("BO");
    }
    void TearDown() override
    {
        testservizi::TOGLI_SERVIZI_CASCATA();
        ANAGRAFICA_CORRENTE = SCH_ANAGRAFICA();
        Archivio::TearDown();
    }
    static QString testo(QWidget &f, const char *nome) { return f.findChild<QLabel *>(s(nome))->text(); }
};

// Set here and checked only after APRI_SELEZIONE_DOCUMENTO returns, so an inner handler that never
// ran fails the test instead of passing with no checks made.
TEST_P(FinestraProvvigioni, TypedFromTheChooserSavedAndPosted)
{
    bool vista = false;
    // The chooser opens the window modally: it is used once shown.
    sulDialogo<TFRM_SELEZIONEDOC>([&](TFRM_SELEZIONEDOC &scelta_) {
        TFRM_SELEZIONEDOC *scelta = &scelta_;
        auto *elenco = scelta->findChild<QTableView *>(s("DBG_ELDOC"));
        int r = 0;
        // Searches the chooser's rows for short code FC, the type inserted in SetUp; the assert
        // below stops the test if no row has it, rather than selecting past the end.
        while (r < scelta->modello().righe().size() && scelta->modello().riga(r).COD_SINT != s("FC"))
            ++r;
        ASSERT_LT(r, scelta->modello().righe().size());
        elenco->setCurrentIndex(scelta->modello().index(r, 0));
        // Registered before F8 is pressed below, so the handler is waiting when the chooser opens
        // the document window modally.
        sulDialogo<TFRM_003_DOCUMENTO>([&](TFRM_003_DOCUMENTO &f_) {
            TFRM_003_DOCUMENTO *f = &f_;
            vista = true;
            EXPECT_EQ(f->windowTitle(), s("Fattura provvigioni"));
            EXPECT_EQ(testo(*f, "Label16"), s("VERDI AGENTE"));
            EXPECT_EQ(testo(*f, "Label17"), s("Bologna (BO)"));
            // Protocol 1, since the archive holds no document yet.
            EXPECT_EQ(f->findChild<QLineEdit *>(s("Protocollo"))->text(), s("1"));
            auto *g = f->findChild<QTableView *>(s("SG_INSERISCO"));
            // A new row offers rate 22 in column 3 before anything is typed.
            EXPECT_EQ(g->model()->index(0, 3).data().toString(), s("22"));
            digitazione::scriviCella(g, 0, 1, s("Provvigioni marzo"));
            digitazione::scriviCella(g, 0, 2, s("1000"));
            // Withholding 90,00 is 1000 × 50 % × 18 %. The net 1.130,00 is 1000 + 220 VAT − 90.
            EXPECT_EQ(testo(*f, "Label11"), s("90,00"));
            EXPECT_EQ(testo(*f, "Label8"), s("1.130,00"));
            EXPECT_EQ(g->model()->index(0, 4).data().toString(), s("220,00"));
            // The button copies the taxable amount into the ENASARCO base. ENASARCO is then 5.75 %
            // of 1000 = 57,50, and the net drops to 1130 − 57,50 = 1.072,50.
            f->findChild<QToolButton *>(s("abcPicSpeedBtn1"))->click();
            EXPECT_EQ(f->findChild<QLineEdit *>(s("DBEdit4"))->text(), s("1000"));
            EXPECT_EQ(testo(*f, "Label12"), s("57,50"));
            EXPECT_EQ(testo(*f, "Label8"), s("1.072,50"));
            // A withholding rate typed with "." as the decimal mark.
            auto *ritenuta = f->findChild<QLineEdit *>(s("DBEdit1"));
            ritenuta->setFocus();
            ritenuta->selectAll();
            QTest::keyClicks(ritenuta, s("20.5"));
            QTest::keyClick(ritenuta, Qt::Key_Tab);
            // 1000 × 50 % × 20.5 % = 102,50. The Tab takes focus away, and only then does the
            // label show the new figure.
            EXPECT_EQ(testo(*f, "Label11"), s("102,50"));
            // Ins adds a description row; its amounts take nothing.
            g->setCurrentIndex(g->model()->index(0, 1));
            QTest::keyClick(g, Qt::Key_Insert);
            ASSERT_EQ(g->model()->rowCount(), 2);
            digitazione::scriviCella(g, 1, 1, s("Zona Bologna"));
            // The amount column of the added row is closed both to the editor and to a direct
            // setData, which reports failure.
            EXPECT_FALSE(g->model()->flags(g->model()->index(1, 2)) & Qt::ItemIsEditable);
            EXPECT_FALSE(g->model()->setData(g->model()->index(1, 2), 50.0));
            f->findChild<QPushButton *>(s("SB_SALVA"))->click();
            EXPECT_FALSE(f->isVisible());
        });
        // F8 on the chooser's list opens the selected type. This starts the inner handler above,
        // which saves and closes.
        QTest::keyClick(elenco, Qt::Key_F8);
    });
    APRI_SELEZIONE_DOCUMENTO();
    ASSERT_TRUE(vista);
    // The whole flow, save included, shows no message; any message is printed on failure.
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s("|")).toStdString();
    const int codice = valore(s("SELECT CODICE FROM TB_DOCUMENTI WHERE COD_ANAG = 60")).toInt();
    ASSERT_GT(codice, 0);
    // SP_TRASPORTO holds the withholding rate typed with the dot, and SP_BOLLI holds the ENASARCO
    // base.
    EXPECT_DOUBLE_EQ(numero(s("SELECT SP_TRASPORTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}), 20.5);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SP_BOLLI FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}), 1000);
    // One line per grid row is stored, and only the first is priced: the two prices sum to the
    // 1000 typed.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}).toInt(), 2);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(PREZZO) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}),
                     1000);
    // The posting's VAT is 22 % of 1000 alone.
    EXPECT_DOUBLE_EQ(numero(s("SELECT TOTALE_IVA FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}), 220);
}

TEST_P(FinestraProvvigioni, CancelAndBadInputStoreNothing)
{
    TFRM_003_DOCUMENTO f(ANAGRAFICA_CORRENTE);
    f.show();
    auto *base = f.findChild<QLineEdit *>(s("DBEdit4"));
    // A non-numeric base makes the save refuse with exactly one message naming the field, and the
    // window stays open.
    base->setText(s("mille"));
    f.findChild<QPushButton *>(s("SB_SALVA"))->click();
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(messaggi->messages.at(0).contains(s("Base ENASARCO")))
        << messaggi->messages.at(0).toStdString();
    EXPECT_TRUE(f.isVisible());
    // Cancel closes the window and stores nothing, not even after the refused save.
    f.findChild<QPushButton *>(s("SB_ANNULLA"))->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 0);
}

TEST_P(FinestraProvvigioni, ClosedWithATypedChargeAsksFirstAnnullaDropsIt)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        int documenti;
        bool chiusa;
    } casi[] = {{S::Salva, 1, true}, {S::NonSalvare, 0, true}, {S::Annulla, 0, false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        // Emptied at each pass so the count reflects only this case's answer.
        esegui(s("DELETE FROM TB_DOCUMENTI"));
        TFRM_003_DOCUMENTO f(ANAGRAFICA_CORRENTE);
        f.show();
        auto *bolli = f.findChild<QLineEdit *>(s("DBEdit4"));
        // A typed value makes the window ask on close. Messages are cleared afterwards, so only
        // the close question is counted.
        bolli->setText(s("2"));
        messaggi->messages.clear();
        // The scripted answer the notifier gives to the save question.
        messaggi->saveAnswers = {c.risposta};
        f.reject(); // closed from the title bar
        // The question is asked exactly once, whatever the answer.
        EXPECT_EQ(messaggi->messages.count(kSalvareModifiche), 1);
        EXPECT_EQ(f.isVisible(), !c.chiusa);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), c.documenti);
        if (!c.chiusa) {
            EXPECT_EQ(bolli->text(), s("2"));
            messaggi->messages.clear();
            f.findChild<QPushButton *>(s("SB_ANNULLA"))->click(); // dropped on purpose, unasked
            EXPECT_FALSE(f.isVisible());
            EXPECT_TRUE(messaggi->messages.isEmpty());
        }
    }
}

// This suite runs on SQLite only; the other document suites run on every available backend.
INSTANTIATE_TEST_SUITE_P(Archivi, FinestraProvvigioni, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace
