// Helpers of the forms: the numeric key filter on an edit, button glyphs, closing a form's data
// sets, combos filled from tables and selected, the question of the version to keep, and the log
// line of a failure a command shows.

#include "core/data/dataset_closing.h"
#include "core/schema/column_sizes.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/column_limits.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/field_labels.h"
#include "core/ui/message_boxes.h"
#include "core/ui/numeric_key_filter.h"
#include "core/ui/protected_command.h"
#include "core/ui/window_placement.h"
#include "platform/db/dataset.h"

#include "support/form_windows.h"
#include "support/test_environment.h"
#include "support/test_main_forms.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testenv::Ambiente;

TEST(FiltroNumerico, KeysTypedIntoAnEdit)
{
    QLineEdit edit;
    installaFiltroNumerico(&edit);
    QTest::keyClicks(&edit, s("12.50"));
    EXPECT_EQ(edit.text(), s("12,50"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), s("12,5"));
    // a letter or "/" stays in the text, for the field's reading to refuse it whole
    edit.clear();
    QTest::keyClicks(&edit, s("1e308"));
    EXPECT_EQ(edit.text(), s("1e308"));
    edit.clear();
    QTest::keyClicks(&edit, s("1.5a/0"));
    EXPECT_EQ(edit.text(), s("1,5a/0"));
}

TEST(LimitiColonne, TextColumnSizesFromTheSchema)
{
    const struct {
        const char *tabella;
        const char *colonna;
        int dimensione;
    } casi[] = {
        {"TB_DITTA", "RAGSOC", 80},  // base table
        {"tb_ditta", "RagSoc", 80},  // names ignore case
        {"TB_DITTA", "RAGSOC2", 50}, // added by the upgrade
        {"TB_DITTA", "SDI_CODICEDESTINATARIO", 7},
        {"TB_DITTA_BANCA", "CC_BANCA", 25}, // table made by the upgrade
        {"TB_UTENTI", "UTENTE", 15},
        {"TB_DITTA", "CODICE", 0},    // a number
        {"TB_ANAGRAFICA", "NOTE", 0}, // MEMO
        {"TB_DITTA", "NON_ESISTE", 0},
        {"NON_ESISTE", "RAGSOC", 0},
    };
    for (const auto &c : casi)
        EXPECT_EQ(schema::DIMENSIONE_COLONNA(s(c.tabella), s(c.colonna)), c.dimensione)
            << c.tabella << "." << c.colonna;
}

TEST(LimitiColonne, EditsAndGridCellsBoundToAColumnTakeNoMoreThanItHolds)
{
    QWidget form;
    auto *ragsoc = new QLineEdit(&form);
    ragsoc->setObjectName(s("E_RAGSOC"));
    auto *codice = new QLineEdit(&form);
    codice->setObjectName(s("E_CODICE"));
    auto *altro = new QLineEdit(&form);
    altro->setObjectName(s("CERCA"));
    EXPECT_EQ(LIMITA_CAMPI_A_COLONNE(&form, s("TB_DITTA"), s("E_")), 1);
    QTest::keyClicks(ragsoc, QString(300, QLatin1Char('x')));
    EXPECT_EQ(ragsoc->text().size(), 80);
    EXPECT_EQ(codice->maxLength(), 32767); // not a text column: as it was
    EXPECT_EQ(altro->maxLength(), 32767);

    QLineEdit utente;
    EXPECT_TRUE(LIMITA_A_COLONNA(&utente, s("TB_UTENTI"), s("UTENTE")));
    EXPECT_EQ(utente.maxLength(), 15);

    QStandardItemModel modello(1, 2);
    QTableView griglia;
    griglia.setModel(&modello);
    EXPECT_EQ(LIMITA_GRIGLIA_A_COLONNE(&griglia, s("TB_UTENTI"), {s("UTENTE"), s("ST_PASSWORD")}), 1);
    ASSERT_TRUE(griglia.itemDelegateForColumn(0));
    EXPECT_FALSE(griglia.itemDelegateForColumn(1));
    std::unique_ptr<QWidget> editor(griglia.itemDelegateForColumn(0)->createEditor(
        griglia.viewport(), QStyleOptionViewItem(), modello.index(0, 0)));
    auto *cella = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_TRUE(cella);
    EXPECT_EQ(cella->maxLength(), 15);
}

TEST(PosizioneFinestre, WindowsWithAParentOpenCentredOnItInsideTheScreenAndBelowTheMenu)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow principale;
    principale.menuBar()->addMenu(s("&File"));
    principale.setGeometry(area.left() + 40, area.top() + 40, 500, 400);
    principale.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principale));

    // A dialog: centred on its parent, its frame inside the screen.
    QDialog dialogo(&principale);
    dialogo.resize(200, 100);
    dialogo.show();
    QTest::qWait(10);
    EXPECT_TRUE(area.contains(dialogo.frameGeometry())) << dialogo.frameGeometry().y();
    EXPECT_LE(std::abs(dialogo.frameGeometry().center().x() - principale.frameGeometry().center().x()), 2);

    // A tool window as big as the main window: not over the menu bar, not above the screen.
    QWidget strumento(&principale, Qt::Tool);
    strumento.resize(480, 380);
    strumento.show();
    QTest::qWait(10);
    const int sottoMenu = principale.menuBar()->mapToGlobal(QPoint(0, principale.menuBar()->height())).y();
    EXPECT_GE(strumento.frameGeometry().top(), sottoMenu);
    EXPECT_GE(strumento.frameGeometry().top(), area.top());

    // A parent half off the screen: the window stays inside it, title bar included.
    principale.move(area.right() - 100, area.bottom() - 100);
    QWidget altro(&principale, Qt::Tool);
    altro.resize(300, 200);
    altro.show();
    QTest::qWait(10);
    EXPECT_TRUE(area.contains(altro.frameGeometry()))
        << altro.frameGeometry().x() << "," << altro.frameGeometry().y();
    EXPECT_GE(altro.geometry().top(), area.top() + 1); // room for a title bar

    // Placed once: a window the user moved keeps its place when shown again.
    altro.hide();
    altro.move(area.left() + 5, area.top() + 35);
    const QPoint spostata = altro.pos();
    altro.show();
    QTest::qWait(10);
    EXPECT_EQ(altro.pos(), spostata);
}

TEST(Widget, ButtonGlyphAndFormDataSets)
{
    Ambiente amb;
    QPushButton bottone;
    QPixmap rosso(8, 8);
    rosso.fill(Qt::red);
    IMPOSTA_GLIFO_BOTTONE({QIcon(), QIcon(rosso)}, &bottone, 1);
    EXPECT_FALSE(bottone.icon().isNull());
    IMPOSTA_GLIFO_BOTTONE({QIcon(rosso)}, &bottone, 5);
    EXPECT_TRUE(bottone.icon().isNull());

    const auto archivio = testdb::UpgradedArchive::copyFor();
    QWidget form;
    form.setObjectName(s("TFRM_PROVA"));
    auto *aperta = new db::Query(s("ARCHIVIO_DATI"), &form);
    aperta->setObjectName(s("Q_APERTA"));
    aperta->SQL << s("SELECT * FROM TB_MARCA");
    aperta->Open();
    auto *chiusa = new db::Query(s("ARCHIVIO_DATI"), &form);
    chiusa->SQL << s("SELECT * FROM TB_MARCA");
    EXPECT_EQ(CHIUDO_TABELLE_FORM(&form), 1);
    EXPECT_FALSE(aperta->Active());
    EXPECT_TRUE(Ambiente::log(s(".log")).contains(s("CHIUDO_TABELLE_FORM:TFRM_PROVA")));

    QObject modulo;
    for (const char *nome : {"Q_DITTA", "QTMP_01", "TB_TIPOANAGR"}) {
        auto *q = new db::Query(s("ARCHIVIO_DATI"), &modulo);
        q->setObjectName(s(nome));
        q->SQL << s("SELECT * FROM TB_MARCA");
        q->Open();
    }
    EXPECT_EQ(CHIUDI_TABELLE_ACCESSO_DATI(&modulo), 1);
    EXPECT_TRUE(modulo.findChild<db::Query *>(s("Q_DITTA"))->Active());
    EXPECT_FALSE(modulo.findChild<db::Query *>(s("QTMP_01"))->Active());
}

class HelpersDb : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        t = testdb::UpgradedArchive::copyFor(GetParam());
        IMPOSTAZIONI.TIPO_DATABASE =
            GetParam() == db::Backend::SQLite ? 0 : (GetParam() == db::Backend::ODBC ? 1 : 2);
    }
    db::Database &d() { return t->db(); }

    Ambiente amb;
    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(HelpersDb, CombosFilledFromTablesAndSelected)
{
    // The archive's TB_MARCA holds its initial row, 0 "(Nessuno)", before these.
    for (const char *riga : {"(2, 'Zanichelli  ', 'Z')", "(1, 'Loescher', 'L')", "(3, 'l''arte', 'A')"})
        d().exec(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, RIF_VESPRA) VALUES ") + s(riga));
    QComboBox combo;
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MARCA"), QString(), QString(),
                            s("CODICE, DESCRIZIONE, RIF_VESPRA"), s("WHERE CODICE < 3"), s("DESCRIZIONE"),
                            &combo, true, false);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_TRUE(combo.itemText(0).isEmpty());
    EXPECT_TRUE(datiVoceCombo(&combo, 0).CODICE.isEmpty());
    EXPECT_EQ(combo.itemText(1), s("(Nessuno)"));
    EXPECT_EQ(combo.itemData(1, RUOLO_CODICE).toString(), s("0"));
    EXPECT_EQ(combo.itemText(2), s("Loescher"));
    EXPECT_EQ(combo.itemText(3), s("Zanichelli"));
    EXPECT_EQ(combo.itemData(3, RUOLO_CODICE).toString(), s("2"));
    EXPECT_EQ(datiVoceCombo(&combo, 3).TESTO_2, s("Z"));
    EXPECT_EQ(datiVoceCombo(&combo, 3).LUNGHEZZA, 1);

    // Kept items; a single column is both text and code.
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MARCA"), QString(), QString(), s("DESCRIZIONE"),
                            QString(), s("CODICE"), &combo, false, true);
    EXPECT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.itemText(7), s("l'arte"));
    EXPECT_EQ(datiVoceCombo(&combo, 7).CODICE, s("l'arte"));

    QString r;
    EXPECT_EQ(SELEZIONA_COMBO_DA_TABELLA(&combo, s("TB_MARCA"), s("DESCRIZIONE"), s("CODICE=2"), r),
              s("Zanichelli"));
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_TRUE(SELEZIONA_COMBO_DA_TABELLA(&combo, s("TB_MARCA"), s("DESCRIZIONE"), QString(), r).isEmpty());
    EXPECT_EQ(combo.currentIndex(), 3);

    db::Query browse;
    browse.SQL << s("SELECT * FROM TB_MARCA");
    browse.Open();
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MARCA"), QString(), QString(), s("CODICE, DESCRIZIONE"),
                            QString(), s("CODICE"), &combo, true, false);
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(SELEZIONA_COMBO_DA_CODICE(&browse, 2, &combo, r), s("Zanichelli"));
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_TRUE(SELEZIONA_COMBO_DA_CODICE(&browse, 9, &combo, r).isEmpty());
    EXPECT_EQ(combo.currentIndex(), combo.count() - 1); // the last item stays selected
    db::Query chiusa;
    combo.setCurrentIndex(0);
    EXPECT_TRUE(SELEZIONA_COMBO_DA_CODICE(&chiusa, 2, &combo, r).isEmpty());
    EXPECT_EQ(combo.currentIndex(), 0);

    // An open error is shown; the combo keeps what it holds.
    CARICA_COMBO_DA_TABELLA(s("ARCHIVIO_DATI"), s("TB_MANCA"), QString(), QString(), s("CODICE"), QString(),
                            s("CODICE"), &combo, false, true);
    EXPECT_EQ(combo.count(), 5);
    ASSERT_EQ(amb.messaggi->messages.size(), 1);
    EXPECT_TRUE(amb.messaggi->messages.first().startsWith(s("Errore su lettura tabella TB_MANCA ")));
}

TEST_P(HelpersDb, AValueRefusedOnSaveIsNamedByTheCaptionTheFormShows)
{
    // A card laid out as the forms are: captions in a grid's first column, one inside a row of
    // its own, one bound as buddy; an edit without a caption keeps its column name.
    QDialog form;
    auto *griglia = new QGridLayout(&form);
    const auto edit = [&](const char *nome) {
        auto *e = new QLineEdit(&form);
        e->setObjectName(s(nome));
        return e;
    };
    griglia->addWidget(new QLabel(s("Rag. sociale :")), 0, 0);
    griglia->addWidget(edit("RAGSOC"), 0, 1);
    griglia->addWidget(edit("RAGSOC2"), 1, 1);
    auto *riga = new QHBoxLayout;
    riga->addWidget(edit("COGNOME"));
    riga->addWidget(new QLabel(s("&Nome :")));
    riga->addWidget(edit("NOME"));
    griglia->addWidget(new QLabel(s("Cognome :")), 2, 0);
    griglia->addLayout(riga, 2, 1);
    auto *cf = new QLabel(s("Codice fiscale"));
    cf->setBuddy(edit("CF"));
    griglia->addWidget(cf, 3, 0);
    griglia->addWidget(form.findChild<QLineEdit *>(s("CF")), 4, 1);

    db::Table anagrafica(s("ARCHIVIO_DATI"));
    anagrafica.TableName = s("TB_ANAGRAFICA");
    anagrafica.Open();
    EXPECT_EQ(ETICHETTE_CAMPI(anagrafica, &form), 4);

    const QString lunga(100, QLatin1Char('x'));
    const struct {
        const char *campo;
        QString valore;
        const char *messaggio;
    } casi[] = {
        {"RAGSOC", lunga, "Il valore del campo Rag. sociale non è valido: al massimo 80 caratteri."},
        {"COGNOME", lunga, "Il valore del campo Cognome non è valido: al massimo 50 caratteri."},
        {"NOME", lunga, "Il valore del campo Nome non è valido: al massimo 50 caratteri."},
        {"CF", lunga, "Il valore del campo Codice fiscale non è valido: al massimo 20 caratteri."},
        {"RAGSOC2", lunga, "Il valore del campo RAGSOC2 non è valido: al massimo 80 caratteri."},
    };
    for (const auto &c : casi) {
        anagrafica.Insert();
        anagrafica.FieldByName(s("CODICE")).SetValue(900);
        anagrafica.FieldByName(s("COD_TIPO")).SetValue(s("C"));
        anagrafica.FieldByName(s(c.campo)).SetValue(c.valore);
        try {
            anagrafica.Post();
            ADD_FAILURE() << c.campo << " stored";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.message(), s(c.messaggio)) << c.campo;
        }
        anagrafica.Cancel();
        EXPECT_EQ(d().scalar(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE = 900")).toInt(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, HelpersDb, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// The question of a save refused where both workstations changed the same data: two buttons with
// the texts of the choice; closed without one, the own version stays.
TEST(MessageBox, SceltaDellaVersioneConDueBottoni)
{
    NotificaMessageBox box;
    struct Caso {
        const char *bottone; // nullptr: closed with Esc
        Notifier::Versione attesa;
    } casi[] = {{"Tenere la propria versione", Notifier::Versione::Propria},
                {"Tenere quella dell'altra postazione", Notifier::Versione::Altrui},
                {nullptr, Notifier::Versione::Propria}};
    for (const Caso &c : casi) {
        QStringList testi;
        bool visto = false;
        Notifier::Versione avuta{};
        suModale<QMessageBox>([&] { avuta = box.chooseVersion(domandaVersione({s("riga 2")})); },
                              [&](QMessageBox *m) {
                                  for (QAbstractButton *b : m->buttons())
                                      testi << b->text();
                                  EXPECT_TRUE(m->text().contains(s("riga 2")));
                                  visto = true;
                                  if (!c.bottone) {
                                      QTest::keyClick(m, Qt::Key_Escape);
                                      return;
                                  }
                                  for (QAbstractButton *b : m->buttons())
                                      if (b->text() == s(c.bottone))
                                          b->click();
                              });
        EXPECT_TRUE(visto);
        EXPECT_EQ(testi,
                  (QStringList{s("Tenere la propria versione"), s("Tenere quella dell'altra postazione")}));
        EXPECT_EQ(avuta, c.attesa) << (c.bottone ? c.bottone : "Esc");
    }
}

// A failure of the archive a command shows is one log line: the window, the message, the driver's
// code and text; never the statement nor a value of the data. A value refused before it was
// written is shown but not logged, and so is an edit the rules refuse.
TEST(ComandoProtetto, AFailureShownIsOneLogLineWithoutValues)
{
    Ambiente ambiente;
    QWidget finestra;
    finestra.setWindowTitle(s("Schede clienti"));
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    const QSqlError attesa(s("Lock wait timeout exceeded; try restarting transaction"), QString(),
                           QSqlError::StatementError, s("1205"));
    const QSqlError doppione(s("Duplicate entry 'Rossi-segreto' for key 'PRIMARY'"), QString(),
                             QSqlError::StatementError, s("1062"));
    struct Caso {
        std::function<void()> errore;
        QStringList nellaRiga; // empty: no line
    } casi[] = {
        {[&] { throw db::busyError(attesa, s("UPDATE CLIENTI SET NOME = 'segreto'"), s("exec"), true); },
         {s("\"Schede clienti\": I dati non sono stati salvati"), s("[codice 1205]"),
          s("Lock wait timeout exceeded")}},
        {[] { throw db::DbError::conflict(); }, {db::conflictMessage()}},
        {[&] { throw db::DbError(doppione, s("INSERT INTO CLIENTI VALUES (?)")); },
         {s("[codice 1062]"), s("Duplicate entry '...' for key 'PRIMARY'")}},
        {[] {
             throw db::DbError::invalidValue(
                 db::invalidValueMessage(s("Nome"), s("al massimo 40 caratteri")));
         },
         {}},
        {[] { throw std::runtime_error("Campo obbligatorio"); }, {}},
    };
    QString prima;
    for (const Caso &c : casi) {
        EXPECT_FALSE(ESEGUI_PROTETTO(c.errore));
        const QString log = Ambiente::log(s(".log"));
        const QString riga = log.mid(prima.size());
        prima = log;
        EXPECT_EQ(riga.count(s("\r\n")), c.nellaRiga.isEmpty() ? 0 : 1) << riga.toStdString();
        for (const QString &t : c.nellaRiga)
            EXPECT_TRUE(riga.contains(t)) << riga.toStdString();
        EXPECT_FALSE(riga.contains(s("segreto"))) << riga.toStdString();
        EXPECT_FALSE(riga.contains(s("CLIENTI"))) << riga.toStdString();
    }
    EXPECT_EQ(ambiente.messaggi->messages.size(), 5);
}

// The line names the window where the failure is shown: a window of the main window's area under
// its own caption, and the window where the command began when none is active at its end (a
// long wait lets another program take the focus).
TEST(ComandoProtetto, TheLogLineNamesTheWindowOfTheFailure)
{
    Ambiente ambiente;
    QMainWindow principale;
    principale.setWindowTitle(s("ZUP - TREVANDOLA"));
    auto *area = new QMdiArea;
    principale.setCentralWidget(area);
    auto *editor = new QWidget;
    editor->setWindowTitle(s("Fattura, ROSSI (MI)"));
    area->addSubWindow(editor)->show();
    principale.show();
    QApplication::setActiveWindow(&principale);
    area->setActiveSubWindow(area->subWindowList().first());
    const QSqlError persa(s("Lost connection to server during query"), QString(), QSqlError::ConnectionError,
                          s("2013"));
    const auto riga = [&](const std::function<void()> &durante) {
        const QString prima = Ambiente::log(s(".log"));
        EXPECT_FALSE(ESEGUI_PROTETTO([&] {
            durante();
            throw db::DbError(persa, s("SELECT 1"));
        }));
        return Ambiente::log(s(".log")).mid(prima.size());
    };
    const QString nellEditor = riga([] {});
    EXPECT_TRUE(nellEditor.contains(s("Errore dell'archivio in \"Fattura, ROSSI (MI)\": ")))
        << nellEditor.toStdString();
    area->subWindowList().first()->hide();
    QWidget clienti;
    clienti.setWindowTitle(s("Gestione prenotazioni multiple"));
    clienti.show();
    QApplication::setActiveWindow(&clienti);
    const QString senzaFinestra = riga([] { QApplication::setActiveWindow(nullptr); });
    EXPECT_TRUE(senzaFinestra.contains(s("Errore dell'archivio in \"Gestione prenotazioni multiple\": ")))
        << senzaFinestra.toStdString();
}
