// The deferred-invoice window offscreen: opened from the type chooser for the current account,
// notes chosen in the linking window (F8), the detail flag toggled by a double click, a
// refused amount, the save that links and posts, and a save without notes refused.

#include "accounts/editor_services.h"
#include "core/records/loaders_accounts.h"
#include "documents/editor/save_cascade.h"
#include "documents/forms/deferred_invoice_form.h"
#include "documents/forms/delivery_links_form.h"
#include "documents/forms/type_chooser_form.h"
#include "documents/printing.h"
#include "support/money_archive.h"

#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using namespace soldi;

// Fixture for the deferred-invoice window: it sets the current year to today's, gives every
// account payment term 3 with no surcharge percentage, labels document type 5 as "FD", and stores
// in note two type-3 notes dated yesterday, numbered 11 and 12, with one line each, priced 100 and
// 1000.
class FinestraDifferita : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        pagamento(3, s("RD 30"), {30});
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 3, PERC_RIVALSA = 0"));
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'FD' WHERE CODICE = 5"));
        INSTALLA_SERVIZI_CASCATA();
        // The notes are dated yesterday so they are already issued when a window opened today
        // looks for notes to link.
        for (const auto &n : {std::pair{"11", 100.0}, std::pair{"12", 1000.0}}) {
            Testata t;
            t.tipo = 3;
            t.numero = s(n.first);
            t.data = QDate::currentDate().addDays(-1);
            note << documento(t, {{.prezzo = n.second}});
        }
        ANAGRAFICA_CORRENTE = SCH_ANAGRAFICA();
        // The window works on ANAGRAFICA_CORRENTE, so account 1 is loaded into it here, after the
        // notes exist.
        CARICA_ANAGRAFICA_DA_DATABASE(1, true, ANAGRAFICA_CORRENTE);
    }
    void TearDown() override
    {
        // Undone in reverse order: the cascade services go first, then the current account is
        // reset, so no later test sees this fixture's account.
        testservizi::TOGLI_SERVIZI_CASCATA();
        ANAGRAFICA_CORRENTE = SCH_ANAGRAFICA();
        Archivio::TearDown();
    }
    QList<int> note;
};

// "Fattura differita" confirmed in the chooser: its window, of that type, for the current account.
TEST_P(FinestraDifferita, AppareDallaSceltaDelTipo)
{
    // The handler is registered before the chooser opens, so it runs when the chooser is shown and
    // confirms the row with F8.
    sulDialogo<TFRM_SELEZIONEDOC>([](TFRM_SELEZIONEDOC &scelta) {
        auto *elenco = scelta.findChild<QTableView *>(s("DBG_ELDOC"));
        int r = 0;
        // Walks the model rows until one has CODICE 5; if none does, the assertion below stops the
        // test instead of selecting past the end.
        while (r < scelta.modello().righe().size() && scelta.modello().riga(r).CODICE != 5)
            ++r;
        ASSERT_LT(r, scelta.modello().righe().size());
        elenco->setCurrentIndex(scelta.modello().index(r, 0));
        QTest::keyClick(elenco, Qt::Key_F8);
    });
    APRI_SELEZIONE_DOCUMENTO();
    QPointer<TFRM_002_DOCUMENTO> aperta;
    // The chooser opens the document window as a top-level widget, so it is found among them;
    // QPointer becomes null if the window is destroyed first.
    for (QWidget *finestra : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TFRM_002_DOCUMENTO *>(finestra))
            aperta = d;
    ASSERT_TRUE(aperta);
    EXPECT_EQ(aperta->TIPO_DOCUMENTO, 5);
    EXPECT_EQ(aperta->findChild<QLabel *>(s("Label36"))->text(), s("[FD] Fattura differita"));
    // With no type-5 document stored yet, the proposed number is 1.
    EXPECT_EQ(aperta->findChild<QLineEdit *>(s("MOVIM_NUM"))->text(), s("1"));
    delete aperta.data();
}

TEST_P(FinestraDifferita, SceltaDeiDdtESalvataggio)
{
    TFRM_002_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 5;
    // A false return means the window could not be prepared, so the test stops before showing it.
    ASSERT_TRUE(f.APRI_FATTURA_DIFFERITA());
    f.show();
    f.activateWindow();
    // Later key presses and clicks are sent to the window, so it must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.findChild<QLabel *>(s("Label36"))->text(), s("[FD] Fattura differita"));
    EXPECT_EQ(f.findChild<QLineEdit *>(s("MOVIM_NUM"))->text(), s("1"));
    EXPECT_TRUE(f.findChild<QCheckBox *>(s("CB_AUTO"))->isChecked());

    // Saving with no note is refused, nothing stored.
    QTest::mouseClick(f.findChild<QPushButton *>(s("abcNavPanel1")), Qt::LeftButton);
    // A save with no note shows exactly the no-notes message, and the count below checks that no
    // type-5 row was written.
    EXPECT_EQ(messaggi->messages.last(), documenti::messaggioNessunDdt());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 5")).toInt(), 0);

    // F8: both notes moved to the right and accepted.
    sulDialogo<TFRM_COLLEGADDT>([](TFRM_COLLEGADDT &finestra) {
        auto *c = &finestra;
        // DDX moves both notes to the right-hand list, and abcPicSpeedBtn1 confirms the choice.
        QTest::mouseClick(c->findChild<QPushButton *>(s("DDX")), Qt::LeftButton);
        QTest::mouseClick(c->findChild<QPushButton *>(s("abcPicSpeedBtn1")), Qt::LeftButton);
    });
    QTest::keyClick(&f, Qt::Key_F8);
    auto *griglia = f.findChild<QTableView *>(s("SG_Inserisco"));
    ASSERT_EQ(griglia->model()->rowCount(), 2);
    // Row 1 shows 1.220,00 in column 4, while column 5 stays hidden.
    EXPECT_EQ(griglia->model()->index(1, 4).data().toString(), s("1.220,00"));
    EXPECT_TRUE(griglia->isColumnHidden(5));
    // The click selects the row first; the double click on the same point then turns on the detail
    // flag shown in column 7.
    const QPoint punto = griglia->visualRect(griglia->model()->index(1, 0)).center();
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_EQ(griglia->model()->index(1, 7).data().toString(), s("Specifica Sì"));

    // A refused amount keeps the window and stores nothing.
    auto *bolli = f.findChild<QLineEdit *>(s("SP_BOLLI"));
    // A non-numeric value is refused with a message naming the field, and the window stays open.
    bolli->setText(s("due"));
    QTest::mouseClick(f.findChild<QPushButton *>(s("abcNavPanel1")), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.last().contains(s("Spese bolli")))
        << messaggi->messages.last().toStdString();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 5")).toInt(), 0);

    bolli->clear();
    // keyClicks types through the editor, and the value is stored as 2.5.
    QTest::keyClicks(bolli, s("2.5"));
    QTest::mouseClick(f.findChild<QPushButton *>(s("abcNavPanel1")), Qt::LeftButton);
    // A successful save closes the window.
    EXPECT_FALSE(f.isVisible());
    bound::Rows h(d(), s("SELECT CODICE, MOVIM_NUM, SP_BOLLI FROM TB_DOCUMENTI WHERE COD_TIPO = 5"));
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.text(1), s("1"));
    EXPECT_DOUBLE_EQ(h.number(2), 2.5);
    // The save links the invoice in TB_DIFFERITI with STATO 1 and ORDINE 2, and posts exactly one
    // TB_SCHEDARIO entry for it.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? AND STATO = 1 AND ORDINE = 2"),
               {h.integer(0)})
            .toInt(),
        1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {h.integer(0)}).toInt(),
              1);
}

TEST_P(FinestraDifferita, ChiusaConIDdtSceltiChiedePrimaDiPerderli)
{
    using S = Notifier::Salvataggio;
    const auto fatture = [&] {
        return valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 5")).toInt();
    };
    const auto scegliDdt = [](TFRM_002_DOCUMENTO &f) {
        sulDialogo<TFRM_COLLEGADDT>([](TFRM_COLLEGADDT &finestra) {
            QTest::mouseClick(finestra.findChild<QPushButton *>(s("DDX")), Qt::LeftButton);
            QTest::mouseClick(finestra.findChild<QPushButton *>(s("abcPicSpeedBtn1")), Qt::LeftButton);
        });
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F8);
        ASSERT_EQ(f.findChild<QTableView *>(s("SG_Inserisco"))->model()->rowCount(), 2);
    };
    {
        TFRM_002_DOCUMENTO f(1);
        f.TIPO_DOCUMENTO = 5;
        ASSERT_TRUE(f.APRI_FATTURA_DIFFERITA());
        f.show();
        // untouched: closed unasked
        {
            // A window with no change closes without asking, so no message is recorded.
            TFRM_002_DOCUMENTO intatta(1);
            intatta.TIPO_DOCUMENTO = 5;
            ASSERT_TRUE(intatta.APRI_FATTURA_DIFFERITA());
            intatta.show();
            EXPECT_TRUE(intatta.close());
            EXPECT_TRUE(messaggi->messages.isEmpty());
        }
        scegliDdt(f);
        messaggi->messages.clear();
        // Answers are used in order: Annulla makes the first close fail and keeps the two chosen
        // notes, and NonSalvare lets the second close discard them. That gives two prompts and no
        // stored invoice.
        messaggi->saveAnswers = {S::Annulla, S::NonSalvare};
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.findChild<QTableView *>(s("SG_Inserisco"))->model()->rowCount(), 2);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(messaggi->messages, QStringList({kSalvareModifiche, kSalvareModifiche}));
        EXPECT_EQ(fatture(), 0);
    }
    TFRM_002_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 5;
    ASSERT_TRUE(f.APRI_FATTURA_DIFFERITA());
    f.show();
    scegliDdt(f);
    messaggi->messages.clear();
    // With Salva, the close saves and asks only once.
    messaggi->saveAnswers = {S::Salva};
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(messaggi->messages.count(kSalvareModifiche), 1);
    EXPECT_EQ(fatture(), 1);
}

// The collection charges follow a term chosen in the window, unless typed by hand.
TEST_P(FinestraDifferita, SpeseDIncassoDelTermineScelto)
{
    // The charge shown for a term is its number of due days times its last argument. Term 4 gives
    // 2 × 2.5 = 5,00, term 6 gives 3 × 2 = 6,00, and term 3 has no charge, so 0,00.
    pagamento(4, s("DF"), {30, 60}, 2.5);
    pagamento(6, s("DF"), {30, 60, 90}, 2);
    esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 4"));
    TFRM_002_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 5;
    ASSERT_TRUE(f.APRI_FATTURA_DIFFERITA());
    auto *incasso = f.findChild<QLineEdit *>(s("SP_INCASSO"));
    auto *termine = f.findChild<QComboBox *>(s("COD_PAGAMENTO"));
    EXPECT_EQ(incasso->text(), s("5,00"));
    const auto scegli = [&](int codice) {
        termine->setCurrentIndex(termine->findData(codice));
        // QComboBox emits activated only on user interaction, so the signal is emitted by hand to
        // run the window's reaction to a chosen term.
        emit termine->activated(termine->currentIndex());
    };
    scegli(6);
    EXPECT_EQ(incasso->text(), s("6,00"));
    scegli(3);
    EXPECT_EQ(incasso->text(), s("0,00"));
    // A value typed by hand survives a later change of term.
    incasso->setText(s("1,50"));
    scegli(4);
    EXPECT_EQ(incasso->text(), s("1,50"));
}

// This suite runs only on the SQLite backend.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraDifferita, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace
