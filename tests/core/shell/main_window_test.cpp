// The main window after login on a new archive: caption, installation and user variants,
// command registry and single-instance children, company switch, book-card job, toolbar,
// exit, the installed-modules panel, Enter to the next field, the grid export.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "core/data/sql_query.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/records.h"
#include "core/session/data_module.h"
#include "core/shell/child_window.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "core/ui/field_navigation.h"
#include "core/ui/protected_command.h"
#include "platform/db/dataset.h"
#include "platform/registry/registry.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include "support/test_main_forms.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <quazip/quazipfile.h>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &testo, std::ostream *os)
{
    *os << '"' << testo.toStdString() << '"';
}

namespace
{

// A child window that counts the toolbar's calls.
class FiglioProva : public TFRM_QuivexChild
{
  public:
    // Counts Stampa calls, so the toolbar test can see that the print action reached this child;
    // each new instance starts at zero.
    int stampe = 0;
    // Counts Esporta_xls calls, which the export action is expected to reach on the active child.
    int esportazioni = 0;
    void Stampa() override { ++stampe; }
    void Esporta_xls() override { ++esportazioni; }
};

// Global slot handed to APRI_FIGLIA_UNICA: the single-instance test expects it set while the child
// is open and back to nullptr once the child has been deleted.
FiglioProva *FRM_PROVA = nullptr;

// Each test gets fresh global settings, a recording notifier, its own copy of the upgraded archive
// with two companies, the company query open on company 1, and a main window that exists but is
// not yet shown.
class FinestraPrincipale : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Settings are reset to their defaults first so nothing set by a previous test carries
        // over; then company 1 of installation 1034, user admin, several companies allowed.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1034;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.MULTIDITTA = s("S");
        // The caption tests expect this path in the title, not the path of the temporary copy
        // actually opened.
        IMPOSTAZIONI.DB_Principale = s("/dati/archivio.db");
        auto registratore = std::make_unique<RecordingNotifier>();
        messaggi = registratore.get();
        // Ownership of the notifier moves to the global hook; the raw pointer is kept to read the
        // messages shown and to script answers, and TearDown empties the hook.
        IMPOSTA_NOTIFICA(std::move(registratore));
        archivio = testdb::UpgradedArchive::copyFor();
        // Registry reads and writes go to a file in this test's temporary directory, so a company
        // stored by one test cannot be read back by another.
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        // Two companies with different codes and installation codes; the captions and the company
        // combo box are checked against these names and numbers.
        esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (1, 'Libreria Alfa', 1034)"));
        esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (2, 'Libreria Beta', 1051)"));

        messaggi->messages.clear(); // the upgrade's own
        Accesso_dati = new TAccesso_dati;
        // Opens the company query on CODICEDITTA, which is 1 here, before the window is built.
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
        // Created but not shown: the first caption test checks the title and the hidden state
        // before login().
        finestra = new TFRM_MAIN;
    }
    void TearDown() override
    {
        // Each opener registered through registra() is replaced by an empty function, so no lambda
        // capturing a test's locals stays registered after that test ends.
        for (const QString &id : std::as_const(registrati))
            REGISTRA_COMANDO(id, {});
        // The window is deleted before the data module, and the global pointer is reset so no
        // later code finds a dangling Accesso_dati.
        delete finestra;
        delete Accesso_dati;
        Accesso_dati = nullptr;
        IMPOSTA_NOTIFICA(nullptr);
    }

    // What the login confirmation does: the flag, then the window shown and activated.
    void login()
    {
        // Setting the flag makes the next FormActivate count as the first one, which is when the
        // caption is built.
        PRIMA_ATTIVAZIONE = true;
        finestra->setWindowState(Qt::WindowNoState);
        // A normal state and a fixed size give the child area the same viewport on any screen,
        // which the geometry and panel tests rely on.
        finestra->resize(1280, 800);
        finestra->show();
        // Activation is called directly instead of waiting for the window system to deliver it.
        finestra->FormActivate();
    }

    void registra(const QString &id, ApriComando apri)
    {
        // Recorded in registrati so TearDown clears it.
        REGISTRA_COMANDO(id, std::move(apri));
        registrati << id;
    }
    // Named parameters such as :C in the SQL are bound from the keys of valori.
    void esegui(const QString &sql, const QVariantMap &valori = {}) { archivio->db().exec(sql, valori); }
    // Finds a window child by object name; it returns nullptr when the name or the type does not
    // match, and the tests dereference the result directly.
    template <class T = QObject> T *cerca(const char *nome) { return finestra->findChild<T *>(s(nome)); }
    // Qt lists sub-windows in creation order by default, so first() is the oldest child and last()
    // the newest.
    QList<QMdiSubWindow *> figlie() { return finestra->AREA_FIGLI()->subWindowList(); }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
    TFRM_MAIN *finestra = nullptr;
    QStringList registrati;
};

TEST_F(FinestraPrincipale, CaptionBeforeAndAfterTheFirstActivation)
{
    // Before login the caption is the plain program title and the window is still hidden.
    EXPECT_EQ(finestra->windowTitle(), s("Gestione TREVANDOLA"));
    EXPECT_TRUE(finestra->isHidden());

    login();

    // The first activation builds the caption from the company name, its code padded to two digits
    // (1 gives [01]), the installation code and DB_Principale.
    EXPECT_EQ(finestra->windowTitle(),
              s("ZUP - TREVANDOLA ; Libreria Alfa, Rif : [01] :1034 [/dati/archivio.db]"));
    // The first activation clears the flag, so the later call below takes the other path.
    EXPECT_FALSE(PRIMA_ATTIVAZIONE);
    // Later activations leave the caption alone.
    finestra->setWindowTitle(s("x"));
    finestra->FormActivate();
    EXPECT_EQ(finestra->windowTitle(), s("x"));
}

// "Dati anagrafici DITTA" and "Seleziona": the caption names the company chosen and still the
// archive in use.
TEST_F(FinestraPrincipale, CaptionAfterTheCompanyWindowNamesTheArchive)
{
    login();
    // The opener stands in for the company window: it switches the settings and the query to
    // company 2, and the caption is expected to be rebuilt after the command in the "2/1051" form,
    // still naming the archive of the settings.
    registra(Comandi::DATI_DITTA, [] {
        IMPOSTAZIONI.CODICEDITTA = 2;
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, 2);
    });
    cerca<QAction>("MI_DATI_DITTA")->trigger();
    EXPECT_EQ(finestra->windowTitle(), s("ZUP - ORBELDA ; Libreria Beta, Rif : 2/1051 [/dati/archivio.db]"));
}

// On a server the caption names the server (for the ODBC source, the source) and the database,
// not the archive file of the settings.
TEST_F(FinestraPrincipale, CaptionNamesTheServerArchiveInUse)
{
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no test server";
    // The company query is closed before the archive connection is replaced below.
    Accesso_dati->Q_DITTA.Close();
    // Each backend is opened under the connection name TAccesso_dati uses; the caption must end
    // with the DSN for ODBC, the host for MariaDB, then the database name.
    for (db::Backend backend : {db::Backend::ODBC, db::Backend::MariaDB}) {
        testdb::TestDatabase server(backend, s("SERVER_IN_USO"));
        const db::ConnectionParams p = server.params();
        db::Database::open(TAccesso_dati::NOME_ARCHIVIO, p);
        login();
        // For example host h and database d give a caption ending in " [h/d]".
        const QString atteso =
            (backend == db::Backend::ODBC ? p.dsn : p.host) + QLatin1Char('/') + p.database;
        EXPECT_FALSE(p.database.isEmpty());
        EXPECT_TRUE(finestra->windowTitle().endsWith(s(" [") + atteso + QLatin1Char(']')))
            << finestra->windowTitle().toStdString();
    }
    // Settings without a database name: the database the source reaches.
    db::ConnectionParams sorgente = testdb::connectionParams(db::Backend::ODBC, QString(), 10);
    // With no database name in the parameters, the caption is expected to name the database the
    // DSN reaches, which the test environment variable gives.
    sorgente.database.clear();
    db::Database::open(TAccesso_dati::NOME_ARCHIVIO, sorgente);
    login();
    EXPECT_TRUE(finestra->windowTitle().endsWith(s(" [") + sorgente.dsn + QLatin1Char('/') +
                                                 qEnvironmentVariable("ZUP_TEST_MYSQL_DATABASE") +
                                                 QLatin1Char(']')))
        << finestra->windowTitle().toStdString();
    // Restores the test archive's connection, since TearDown and the other tests work on it.
    db::Database::open(TAccesso_dati::NOME_ARCHIVIO, archivio->params());
}

TEST_F(FinestraPrincipale, MenuItemsByInstallationAndUser)
{
    // One row per case: installation code, user, and whether each of the two menu items should be
    // visible.
    struct Caso {
        int zupcod;
        const char *utente;
        bool multiple;
        bool sistemazione;
    } casi[] = {{1034, "admin", true, true},
                {1035, "admin", false, true},
                {1096, "Admin", true, false},
                {1000, "mario", false, false}};
    // login() is repeated on the same window for each case; the "Admin" row expects the
    // administrator check to match the user name case-sensitively.
    for (const Caso &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        IMPOSTAZIONI.UTENTE_CORRENTE = s(c.utente);
        login();
        EXPECT_EQ(cerca<QAction>("MI_PRENOTAZIONI_MULTIPLE")->isVisible(), c.multiple) << c.zupcod;
        EXPECT_EQ(cerca<QAction>("MI_SISTEMAZIONE_ARCHIVI")->isVisible(), c.sistemazione) << c.utente;
    }
    // The admin check runs at every activation.
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    // PRIMA_ATTIVAZIONE stays false here, so this is a later activation that still rechecks the
    // user.
    finestra->FormActivate();
    EXPECT_TRUE(cerca<QAction>("MI_SISTEMAZIONE_ARCHIVI")->isVisible());
}

TEST_F(FinestraPrincipale, CommandsAreEnabledOnlyWithARegisteredOpener)
{
    login();
    auto *scuole = cerca<QToolButton>("BL_SCUOLE");
    auto *opzioni = cerca<QAction>("MI_OPZIONI");
    // Buttons and menu items whose command has no registered opener start disabled.
    EXPECT_FALSE(scuole->isEnabled());
    EXPECT_FALSE(opzioni->isEnabled());
    // The window's own commands need no opener.
    EXPECT_TRUE(cerca<QToolButton>("BL_ORDINI")->isEnabled());
    EXPECT_TRUE(cerca<QAction>("MI_USCITA")->isEnabled());

    int aperture = 0;
    registra(Comandi::OPZIONI, [&] { ++aperture; });
    // Registering an opener enables the bound action at once, without another activation.
    EXPECT_TRUE(opzioni->isEnabled());
    opzioni->trigger();
    EXPECT_EQ(aperture, 1);

    // Called directly rather than through registra, because the id is already recorded for
    // TearDown; an empty function disables the action again.
    REGISTRA_COMANDO(Comandi::OPZIONI, {});
    EXPECT_FALSE(opzioni->isEnabled());
    // ESEGUI_COMANDO reports false when there is no opener to run.
    EXPECT_FALSE(ESEGUI_COMANDO(Comandi::OPZIONI));
}

TEST_F(FinestraPrincipale, SingleInstanceChildOpenedTwiceGivesOneWindowAndComesBackAfterClosing)
{
    login();
    // Counts factory calls; APRI_FIGLIA_UNICA is expected to call the factory only while FRM_PROVA
    // is null.
    int create = 0;
    registra(Comandi::PRENOTAZIONI, [&] {
        APRI_FIGLIA_UNICA(FRM_PROVA, [&] {
            ++create;
            return new FiglioProva;
        });
    });
    auto *prenotazioni = cerca<QToolButton>("BL_PRENOTAZIONI");

    prenotazioni->click();
    prenotazioni->click();
    // Two clicks give one window and one factory call, since the second click finds FRM_PROVA
    // already set.
    ASSERT_EQ(figlie().size(), 1);
    EXPECT_EQ(create, 1);
    ASSERT_NE(FRM_PROVA, nullptr);

    figlie().first()->close();
    // Closing schedules the deletion; delivering the DeferredDelete events runs it now, after
    // which FRM_PROVA must be back to nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FRM_PROVA, nullptr);
    EXPECT_TRUE(figlie().isEmpty());

    prenotazioni->click();
    EXPECT_EQ(figlie().size(), 1);
    // With the slot cleared the factory runs again, so the count reaches 2.
    EXPECT_EQ(create, 2);
}

TEST_F(FinestraPrincipale, CompanySwitchUpdatesCaptionLetterheadAndStoredCompany)
{
    login();
    auto *ditte = cerca<QComboBox>("CB_DITTA");
    EXPECT_TRUE(cerca<QWidget>("P_MULTIDITTA")->isVisible());
    // The combo lists both rows of TB_DITTA and starts on the current company.
    ASSERT_EQ(ditte->count(), 2);
    EXPECT_EQ(ditte->currentText(), s("Libreria Alfa"));

    ditte->setCurrentIndex(ditte->findText(s("Libreria Beta")));
    // The change of selection is applied by the save button.
    cerca<QToolButton>("SB_SALVA_DITTA")->click();

    EXPECT_EQ(finestra->windowTitle(),
              s("ZUP - TREVANDOLA ; Libreria Beta, Rif : [02] :1051 [/dati/archivio.db]"));
    EXPECT_EQ(Accesso_dati->Q_DITTA.FieldByName(s("RAGSOC")).AsString(), s("Libreria Beta"));
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 2);
    IMPOSTAZIONI.CODICEDITTA = 0;
    // Zeroing the setting and loading the settings again shows that company 2 was stored, not only
    // kept in memory.
    CARICA_IMPOSTAZIONI();
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 2);
}

TEST_F(FinestraPrincipale, NoMatchingCompanySelectsNothingAndSaveDoesNothing)
{
    // No company 9 exists in TB_DITTA.
    IMPOSTAZIONI.CODICEDITTA = 9;
    login();
    auto *ditte = cerca<QComboBox>("CB_DITTA");
    // -1 means nothing is selected, so the save below has no company to apply.
    EXPECT_EQ(ditte->currentIndex(), -1);
    const QString titolo = finestra->windowTitle();

    cerca<QToolButton>("SB_SALVA_DITTA")->click();

    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 9);
    EXPECT_EQ(finestra->windowTitle(), titolo);
}

TEST_F(FinestraPrincipale, SingleCompanyInstallationHidesTheSwitch)
{
    IMPOSTAZIONI.MULTIDITTA = s("N");
    login();
    // With MULTIDITTA set to "N" the company switch panel stays hidden after login.
    EXPECT_FALSE(cerca<QWidget>("P_MULTIDITTA")->isVisible());
}

// Fixture for the book-card job: twelve category-1 articles with a barcode and no title, three
// articles that must be skipped, and an importer stub that records each barcode it is asked for.
class JobSchede : public FinestraPrincipale
{
  protected:
    void SetUp() override
    {
        FinestraPrincipale::SetUp();
        // Barcodes are "97888" plus i padded to eight digits, so i = 1 gives 9788800000001; odd i
        // leave DESCRIZIONE NULL and even i set it to '', so both forms count as lacking a title.
        for (int i = 1; i <= 12; ++i)
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, CATEGORIA, DESCRIZIONE) VALUES (:C, "
                     ":B, 1, :D)"),
                   {{s("C"), i},
                    {s("B"), s("97888%1").arg(i, 8, 10, QLatin1Char('0'))},
                    {s("D"), i % 2 ? QVariant() : QVariant(s(""))}});
        // Not candidates: a title, no barcode, another category.
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, CATEGORIA, DESCRIZIONE) VALUES (20, "
                 "'9788800000020', 1, 'Ha titolo')"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, CATEGORIA, DESCRIZIONE) VALUES (21, '', "
                 "1, '')"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, CATEGORIA, DESCRIZIONE) VALUES (22, "
                 "'9788800000022', 2, '')"));
        // The importer writes the title, as the book catalogue does.
        finestra->IMPOSTA_IMPORTATORE([this](SCH_ARTICOLO &articolo) {
            // Every call is recorded, failed ones included, so the tests can count attempts.
            richieste << articolo.CODBAR_UNITARIO;
            // Stays true only if Panel2 was visible at every call, that is throughout the run.
            pannelloVisibile &= cerca<QWidget>("Panel2")->isVisible();
            // Listed barcodes report failure and leave their row without a title.
            if (falliti.contains(articolo.CODBAR_UNITARIO))
                return false;
            // The title comes from the last two digits: 9788800000001 becomes "Titolo 01", which
            // the first memo line shows.
            articolo.DESCRIZIONE = s("Titolo ") + articolo.CODBAR_UNITARIO.right(2);
            // Writing the title to the archive is what makes senzaTitolo drop by one.
            esegui(s("UPDATE TB_ARTICOLO SET DESCRIZIONE = :D WHERE CODBAR_UNITARIO = :B"),
                   {{s("D"), articolo.DESCRIZIONE}, {s("B"), articolo.CODBAR_UNITARIO}});
            return true;
        });
    }
    QStringList memo()
    {
        // Lines of the run log, blank ones dropped.
        return cerca<QPlainTextEdit>("Memo1")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int senzaTitolo()
    {
        // Same filter as the candidates: category 1, a non-empty barcode, an empty or NULL title;
        // right after SetUp this gives 12.
        return archivio->db()
            .scalar(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CATEGORIA = 1 AND CODBAR_UNITARIO <> '' AND "
                      "(DESCRIZIONE = '' OR DESCRIZIONE IS NULL)"))
            .toInt();
    }
    // A run asked for by the user: on the next tick.
    void acquisisci()
    {
        // Triggering only makes a run due; the tick called next performs it.
        cerca<QAction>("MI_ACQUISIZIONE_SCHEDE")->trigger();
        finestra->VERIFICA_ISBNTimer();
    }

    QStringList richieste;
    QStringList falliti;
    // Cleared by any importer call made while Panel2 is hidden.
    bool pannelloVisibile = true;
};

TEST_F(JobSchede, ARunCompletesAtMostFiveBooksAndTheRestWaitForTheNextRun)
{
    login();
    acquisisci();
    // Twelve candidates and at most five per run leave 12 - 5 = 7 without a title.
    EXPECT_EQ(richieste.size(), 5);
    EXPECT_EQ(senzaTitolo(), 7);
    EXPECT_EQ(memo().size(), 5);
    EXPECT_EQ(memo().first(), s("9788800000001, Titolo : Titolo 01"));
    EXPECT_TRUE(pannelloVisibile);
    EXPECT_FALSE(cerca<QWidget>("Panel2")->isVisible());
    // A run asked for by the user ends with this message.
    EXPECT_EQ(messaggi->messages, QStringList{s("Termine verifica")});
    // After a run the counter restarts at 1 toward a target of 1800, and the job stays active.
    EXPECT_EQ(finestra->TICK_CONTATORE(), 1);
    EXPECT_EQ(finestra->TICK_OBIETTIVO(), 1800);
    EXPECT_TRUE(finestra->JOB_ATTIVO());

    acquisisci();
    acquisisci();
    // Two more runs complete 5 then 2 books, leaving none.
    EXPECT_EQ(senzaTitolo(), 0);
    // The memo holds only the last run's two lines, so each run starts it afresh.
    EXPECT_EQ(memo().size(), 2);
}

TEST_F(JobSchede, FailedImportsDoNotCountAndTheRunGoesOn)
{
    falliti = {s("9788800000001"), s("9788800000002"), s("9788800000003")};
    login();
    acquisisci();
    // Three failures plus five successes make eight calls: failures do not use up the five books
    // of a run.
    EXPECT_EQ(richieste.size(), 8);
    // Still 12 - 5 = 7 books without a title.
    EXPECT_EQ(senzaTitolo(), 7);
}

TEST_F(JobSchede, AutomaticRunComesAfter1799TicksAndPausesKeepTheCounter)
{
    login(); // FormShow: counter 1, timer on
    EXPECT_TRUE(finestra->JOB_ATTIVO());
    // From 1, 1798 ticks bring the counter to 1799, one short of the target, so nothing runs yet.
    for (int i = 0; i < 1798; ++i)
        finestra->VERIFICA_ISBNTimer();
    EXPECT_TRUE(richieste.isEmpty());

    // "Distributori" pauses the job; any click on the page "Scuole" lets it go on, "Scuole" itself pauses.
    registra(Comandi::DISTRIBUTORI, [] {});
    registra(Comandi::SCUOLE, [] {});
    registra(Comandi::SITUAZIONE, [] {});
    cerca<QToolButton>("BL_DISTRIBUTORI")->click();
    EXPECT_FALSE(finestra->JOB_ATTIVO());
    cerca<QToolButton>("BL_SITUAZIONE")->click();
    EXPECT_TRUE(finestra->JOB_ATTIVO());
    cerca<QToolButton>("BL_SCUOLE")->click();
    EXPECT_FALSE(finestra->JOB_ATTIVO());
    // Pausing and resuming leave the counter where the ticks put it.
    EXPECT_EQ(finestra->TICK_CONTATORE(), 1799);

    // This tick brings the counter to the target, and a run of five starts.
    finestra->VERIFICA_ISBNTimer();
    EXPECT_EQ(richieste.size(), 5);
    EXPECT_TRUE(messaggi->messages.isEmpty()); // no "Termine verifica" for automatic runs
}

TEST_F(JobSchede, RunWithoutBooksLackingATitleShowsNoPanel)
{
    // Every article now has a title, so nothing qualifies.
    esegui(s("UPDATE TB_ARTICOLO SET DESCRIZIONE = 'x'"));
    login();
    acquisisci();
    EXPECT_TRUE(richieste.isEmpty());
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_EQ(messaggi->messages, QStringList{s("Termine verifica")});
    // An empty run still restarts the counter and target.
    EXPECT_EQ(finestra->TICK_OBIETTIVO(), 1800);
    EXPECT_EQ(finestra->TICK_CONTATORE(), 1);
}

TEST_F(JobSchede, DoesNotRunWhileARoutineItInterruptedInsideASelectionIsStillGoing)
{
    login();
    cerca<QAction>("MI_ACQUISIZIONE_SCHEDE")->trigger(); // due on the next tick
    int tick = 0;
    // The tick comes while a routine waits in Q_SELEZIONE's event pump.
    QTimer::singleShot(0, finestra, [&] {
        ++tick;
        finestra->VERIFICA_ISBNTimer();
    });
    db::Query q;
    EXPECT_TRUE(Q_SELEZIONE(q, s("TB_ARTICOLO"), s("CODICE = 1")));
    // The tick did arrive during the selection, yet the importer was not called.
    EXPECT_EQ(tick, 1);
    EXPECT_TRUE(richieste.isEmpty());
    // The counter reads 0 afterwards, so the skipped tick did not count.
    EXPECT_EQ(finestra->TICK_CONTATORE(), 0);

    finestra->VERIFICA_ISBNTimer(); // the next tick, with the routine over
    EXPECT_EQ(richieste.size(), 5);
}

TEST_F(JobSchede, ARunThatFailsShowsTheErrorAndTheJobGoesOn)
{
    // The importer throws a database error on its first call.
    finestra->IMPOSTA_IMPORTATORE(
        [](SCH_ARTICOLO &) -> bool { throw db::DbError(s("Tabella TB_ARTICOLO bloccata")); });
    login();
    auto *timer = finestra->findChild<QTimer *>(s("VERIFICA_ISBN"));
    ASSERT_TRUE(timer);
    // A 1 ms interval lets the real timer fire soon; qWaitFor spins the event loop for up to five
    // seconds.
    timer->setInterval(1);
    cerca<QAction>("MI_ACQUISIZIONE_SCHEDE")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messaggi->messages.isEmpty(); }, 5000));
    EXPECT_EQ(messaggi->messages.value(0), s("Tabella TB_ARTICOLO bloccata"));
    // After the error the job stays active, its target is reset and the run panel is hidden again.
    EXPECT_TRUE(finestra->JOB_ATTIVO());
    EXPECT_EQ(finestra->TICK_OBIETTIVO(), 1800);
    EXPECT_FALSE(cerca<QWidget>("Panel2")->isVisible());
}

TEST_F(FinestraPrincipale, ACommandWhoseOpenerThrowsShowsTheErrorAndTheProgramGoesOn)
{
    login();
    int aperture = 0;
    registra(Comandi::DISTRIBUTORI, [] { throw db::DbError(s("Tabella TB_DISTRIBUTORI inesistente")); });
    registra(Comandi::SCUOLE, [&aperture] { ++aperture; });
    cerca<QToolButton>("BL_DISTRIBUTORI")->click();
    // The opener's exception is shown as a message instead of leaving the click handler.
    EXPECT_EQ(messaggi->messages, QStringList{s("Tabella TB_DISTRIBUTORI inesistente")});
    // A command whose opener throws reports false.
    EXPECT_FALSE(ESEGUI_COMANDO(Comandi::DISTRIBUTORI));
    cerca<QToolButton>("BL_SCUOLE")->click();
    // The next command still runs normally.
    EXPECT_EQ(aperture, 1);

    // A timer whose slot throws: each tick shows its error and the event loop goes on.
    struct Orologio : QObject {
        int colpi = 0;
        void scatta()
        {
            // Only the first tick throws; the later ones return normally.
            if (++colpi == 1)
                throw std::runtime_error("guasto");
        }
    } orologio;
    QTimer timer;
    timer.setInterval(1);
    COLLEGA_TIMER_PROTETTO(&timer, &orologio, &Orologio::scatta);
    timer.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return orologio.colpi >= 3; }, 5000));
    // Three ticks prove the loop kept going, and the error is shown exactly once.
    EXPECT_EQ(messaggi->messages.count(s("guasto")), 1);
}

TEST_F(FinestraPrincipale, UsedBooksProgramAndInstalledModulesAreLookedUpWhenTheLoginShowsTheWindow)
{
    // Before login the used-books item is hidden.
    EXPECT_FALSE(cerca<QAction>("MI_GESTIONE_USATO")->isVisible());
    // The login loads the settings after the window was created.
    const QString cartella = archivio->tempDir() + s("/programmi/");
    QDir().mkpath(cartella);
    for (const char *programma : {"RIDUZ_OZUZA.exe", "PRODOTTO.exe"}) {
        // Opening for writing creates an empty file; only its presence in the folder matters.
        QFile f(cartella + s(programma));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The programs are expected to be looked up in the folder of DB_Secondario, set after the
    // window was created.
    IMPOSTAZIONI.DB_Secondario = cartella + s("secondario.db");

    login();

    EXPECT_TRUE(cerca<QAction>("MI_GESTIONE_USATO")->isVisible());
    EXPECT_TRUE(GESTIONE_USATO);
    // The installed modules found are listed in the log panel.
    EXPECT_TRUE(cerca<QPlainTextEdit>("NOTE_LOG")->toPlainText().contains(s("PRODOTTO.exe")));
}

TEST_F(FinestraPrincipale, InstalledModulesPanelShowsOnlyWithoutChildren)
{
    login();
    auto *pannello = cerca<QWidget>("PANNELLO_CONTROLLI");
    // With no children open, the tick shows the panel sized to the child area's viewport.
    finestra->Timer1Timer();
    EXPECT_TRUE(pannello->isVisible());
    EXPECT_EQ(pannello->size(), finestra->AREA_FIGLI()->viewport()->size());

    MOSTRA_FIGLIA(new FiglioProva);
    finestra->Timer1Timer();
    // One open child hides the panel on the next tick.
    EXPECT_FALSE(pannello->isVisible());

    TESTO_UTENTE = s("Utente : admin - Anno : 2025");
    TESTO_AIUTO = s("Aiuto");
    finestra->Timer1Timer();
    // The tick copies TESTO_UTENTE and TESTO_AIUTO into the labels P1 and P2.
    EXPECT_EQ(cerca<QLabel>("P1")->text(), TESTO_UTENTE);
    EXPECT_EQ(cerca<QLabel>("P2")->text(), s("Aiuto"));
}

// Children larger than the area, or cascaded past its edge, and dialogs larger than the screen
// open wholly inside.
TEST_F(FinestraPrincipale, ChildrenAndDialogsOpenWhollyInsideTheAreaAndTheScreen)
{
    login();
    // The viewport in its own coordinates, the ones a sub-window's geometry is given in.
    const QRect area(QPoint(0, 0), finestra->AREA_FIGLI()->viewport()->size());
    // Sizes larger than the area, 20 pixels under it so that a cascaded offset could push it past
    // the edge, and small.
    for (const QSize voluta :
         {QSize(3000, 2000), QSize(area.width() - 20, area.height() - 20), QSize(300, 200)}) {
        auto *figlio = new QWidget;
        figlio->resize(voluta);
        MOSTRA_FIGLIA(figlio);
        const QRect g = figlie().constLast()->geometry();
        EXPECT_TRUE(area.contains(g)) << voluta.width() << "x" << voluta.height();
    }

    QDialog riepilogo(finestra);
    const QRect schermo = finestra->screen()->availableGeometry();
    // The dialog asks for 400 x 300 more than the available screen and must still open inside it,
    // frame included.
    riepilogo.resize(schermo.width() + 400, schermo.height() + 300);
    riepilogo.show();
    EXPECT_TRUE(schermo.contains(riepilogo.frameGeometry()))
        << riepilogo.width() << "x" << riepilogo.height();
}

TEST_F(FinestraPrincipale, ToolbarAddressesTheActiveChildWhenItIsAQuivexChild)
{
    login();
    auto *stampa = cerca<QAction>("tbtStampa");
    EXPECT_FALSE(stampa->isEnabled());
    ABILITA_COMPONENTE_MAIN(s("tbtStampa"), true);
    ABILITA_COMPONENTE_MAIN(s("tbtEsporta"), true);
    // An unknown name is ignored.
    ABILITA_COMPONENTE_MAIN(s("NON_ESISTE"), true);
    EXPECT_TRUE(stampa->isEnabled());

    auto *figlio = new FiglioProva;
    MOSTRA_FIGLIA(figlio);
    // The toolbar addresses the active child, so the child is made active explicitly.
    finestra->AREA_FIGLI()->setActiveSubWindow(figlie().first());
    stampa->trigger();
    cerca<QAction>("tbtEsporta")->trigger();
    EXPECT_EQ(figlio->stampe, 1);
    EXPECT_EQ(figlio->esportazioni, 1);

    // Another kind of child: nothing happens, and "close" leaves it open.
    MOSTRA_FIGLIA(new QWidget);
    finestra->AREA_FIGLI()->setActiveSubWindow(figlie().last());
    stampa->trigger();
    // ToolButton1 acts as close; on a child of another kind it leaves the window open.
    cerca<QAction>("ToolButton1")->trigger();
    EXPECT_EQ(figlio->stampe, 1);
    EXPECT_EQ(figlie().size(), 2);

    finestra->AREA_FIGLI()->setActiveSubWindow(figlie().first());
    cerca<QAction>("ToolButton1")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // On the Quivex child the same button closes it, once deferred deletions have run.
    EXPECT_EQ(figlie().size(), 1);

    // A form closing itself takes its frame with it.
    CHIUDI_FIGLIA(figlie().first()->widget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(figlie().isEmpty());
}

TEST_F(FinestraPrincipale, ExitAsksAndClosesChildrenFromTheLast)
{
    login();
    QStringList chiuse;
    for (const char *nome : {"primo", "secondo", "terzo"}) {
        auto *figlio = new FiglioProva;
        // The names are string literals, so capturing the pointers stays valid when the signal
        // fires later.
        QObject::connect(figlio, &QObject::destroyed, [&chiuse, nome] { chiuse << s(nome); });
        MOSTRA_FIGLIA(figlio);
    }
    // Scripted answers to the confirmation: first no, then yes.
    messaggi->answers = {false, true};

    cerca<QAction>("ToolButton4")->trigger();
    // With the answer no the window stays open, after one confirmation.
    EXPECT_TRUE(finestra->isVisible());
    EXPECT_EQ(messaggi->messages, QStringList{s("Sei sicuro/a di voler uscire dal programma?")});

    cerca<QAction>("MI_USCITA")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(finestra->isVisible());
    // With yes the children are destroyed newest first, then the window hides.
    EXPECT_EQ(chiuse, (QStringList{s("terzo"), s("secondo"), s("primo")}));
}

TEST_F(FinestraPrincipale, EscInASmallWindowOfItsOwnClosesThatWindowOnly)
{
    login();
    auto *piccola = new QWidget(finestra, Qt::Tool);
    piccola->resize(200, 100);
    piccola->show();
    // The small window must be the active one for the exit action to address it.
    QApplication::setActiveWindow(piccola);
    ASSERT_EQ(QApplication::activeWindow(), piccola);
    cerca<QAction>("MI_USCITA")->trigger();
    // Only the small window closes, and no confirmation is asked.
    EXPECT_FALSE(piccola->isVisible());
    EXPECT_TRUE(finestra->isVisible());
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    delete piccola;
}

TEST(PassaCampo, EnterMovesToTheNextVisibleEnabledEditOrButton)
{
    QWidget contenitore;
    auto *e0 = new QLineEdit(&contenitore);
    auto *nascosto = new QLineEdit(&contenitore);
    auto *spento = new QLineEdit(&contenitore);
    auto *e3 = new QLineEdit(&contenitore);
    auto *combo = new QComboBox(&contenitore);
    auto *e5 = new QLineEdit(&contenitore);
    auto *spunta = new QCheckBox(&contenitore);
    new QLabel(&contenitore); // no tab order
    nascosto->hide();
    spento->setEnabled(false);
    contenitore.show();
    QWidget::setTabOrder(e0, nascosto);
    QWidget::setTabOrder(nascosto, spento);
    QWidget::setTabOrder(spento, e3);
    QWidget::setTabOrder(e3, combo);
    QWidget::setTabOrder(combo, e5);
    QWidget::setTabOrder(e5, spunta);

    // Positions count from 0 along the chain set above, hidden and disabled fields included: e3 is
    // 3 and spunta 6.
    EXPECT_EQ(ORDINE_TABULAZIONE(e3), 3);
    EXPECT_EQ(ORDINE_TABULAZIONE(spunta), 6);

    struct Caso {
        QWidget *da;
        QWidget *atteso;
    } casi[] = {
        {e0, e3},         // hidden and disabled fields are skipped
        {e3, e3},         // the next is a combo box: nothing moves
        {e5, spunta},     // check boxes take the focus
        {spunta, spunta}, // no further child
    };
    for (const Caso &c : casi) {
        c.da->setFocus();
        // Starts from the focused field's position and moves the focus forward.
        PASSA_CAMPO_SUCCESSIVO(&contenitore, ORDINE_TABULAZIONE(c.da));
        EXPECT_EQ(contenitore.focusWidget(), c.atteso) << ORDINE_TABULAZIONE(c.da);
    }
}

TEST(EsportazioneGriglia, GridIsWrittenAsXlsxWithHeaderAndCells)
{
    // Two rows and two columns; cell (1, 1) is left empty.
    QStandardItemModel modello(2, 2);
    modello.setHorizontalHeaderLabels({s("Titolo"), s("Quantità")});
    modello.setData(modello.index(0, 0), s("Perché l'arte"));
    modello.setData(modello.index(0, 1), 3);
    modello.setData(modello.index(1, 0), s("Atlante"));
    QTemporaryDir cartella;
    const QString file = cartella.filePath(s("elenco.xlsx"));

    ASSERT_TRUE(spreadsheet::exportModel(modello, file));

    // An xlsx file is a zip archive whose texts are kept in the shared string table.
    QuaZipFile stringhe(file, s("xl/sharedStrings.xml"));
    ASSERT_TRUE(stringhe.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(stringhe.readAll());
    for (const char *t : {"Titolo", "Quantità", "Perché l'arte", "Atlante"})
        EXPECT_TRUE(testo.contains(s(t))) << t << " in " << testo.toStdString();
    QuaZipFile foglio(file, s("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(foglio.open(QIODevice::ReadOnly));
    const QString celle = QString::fromUtf8(foglio.readAll());
    // The number is a number cell, not a text.
    EXPECT_TRUE(celle.contains(QRegularExpression(s("<c r=\"B2\"[^>t]*><v>3</v></c>"))))
        << celle.toStdString();

    QString errore;
    // A path that cannot be written gives false and fills in the error text.
    EXPECT_FALSE(spreadsheet::exportModel(modello, s("/cartella/inesistente/x.xlsx"), &errore));
    EXPECT_FALSE(errore.isEmpty());
}

} // namespace
