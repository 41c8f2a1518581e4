// The login window: typing and Enter, the command line, the installation layouts and automatic
// logins, the archive tool window (F12, "Salva", "Annulla"), a failed connection, and the way
// to the main window on SQLite, through the ODBC source and on MariaDB directly.

#include "core/base/notifier.h"
#include "core/base/passwords.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "core/session/data_module.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "platform/registry/registry.h"

#include "support/server_start.h"
#include "support/test_main_forms.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Tests that drive the login dialog with real key and mouse events, then check the global state it
// leaves behind. That state is the dialog result, the main window, the data module Accesso_dati, a
// registry kept in a temporary registry.ini, and the user's odbc.ini in the same temporary
// directory. Before each window opens, the fixture writes the installation code and the archive
// path into the registry, and tests change the registry before calling apri. A recording notifier
// collects every message, so tests can check the exact text shown. LoginBackend repeats the typed
// logins on every available backend.
const QString kCodice = QStringLiteral("1000"); // an installation code without variants

class Login : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Everything below points into this directory, so it must exist first.
        ASSERT_TRUE(dir.isValid());
        Registry::setCurrentUserFile(dir.filePath(QStringLiteral("registry.ini")));
        // Redirecting ODBCINI makes the ODBC driver manager read and write the user's data sources
        // inside the temporary directory.
        qputenv("ODBCINI", dir.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
        IMPOSTAZIONI = ZUP_Setting();
        Parametri_DB = ZUP_ParametriDB();
        auto n = std::make_unique<RecordingNotifier>();
        // Ownership passes to the notifier slot. The raw pointer stays valid until the next
        // IMPOSTA_NOTIFICA replaces it.
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), kCodice);
        // Each test starts on installation 1000, with its archive at archivio.db. That file does
        // not exist until archivioAggiornato copies it.
        cliente(QStringLiteral("DB_Principale"), archivio());
    }

    void TearDown() override
    {
        // The QPointer turns null if the window already deleted itself, and deleting null does
        // nothing.
        delete finestra.data();
        delete FRM_MAIN;
        delete Accesso_dati;
        // Tests check that Accesso_dati is null to mean no connection was made, so it must be
        // reset.
        Accesso_dati = nullptr;
        // odbcIni was captured by its member initializer before SetUp changed ODBCINI. A null
        // value means the variable was unset to begin with.
        if (odbcIni.isNull())
            qunsetenv("ODBCINI");
        else
            qputenv("ODBCINI", odbcIni);
    }

    QString archivio() const { return dir.filePath(QStringLiteral("archivio.db")); }

    // Puts at the archive's path the archive an earlier start of the installation left, its
    // flags in the registry (upgraded once per program): the start finds nothing to upgrade.
    void archivioAggiornato(const QString &codice = kCodice)
    {
        // The copy runs with clean settings that carry only the requested code, so it depends on
        // that code alone. The test's own settings are restored afterwards.
        const ZUP_Setting impostazioni = IMPOSTAZIONI;
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = codice.toInt();
        const bool copiato = testdb::UpgradedArchive::copyFileTo(archivio());
        IMPOSTAZIONI = impostazioni;
        // Asserted only after the restore, because a failing ASSERT returns at once and would
        // otherwise leave the swapped settings in place.
        ASSERT_TRUE(copiato);
    }

    static void scrivi(const QString &chiave, const QString &nome, const QString &valore)
    {
        Registry::currentUser().writeString(chiave, nome, valore);
        Registry::currentUser().sync();
    }
    static QString leggi(const QString &chiave, const QString &nome)
    {
        // A missing value reads as an empty string, so tests cannot tell a missing value from an
        // empty one.
        return Registry::currentUser().readString(chiave, nome).value_or(QString());
    }
    static void cliente(const QString &nome, const QString &valore, const QString &codice = kCodice)
    {
        // Settings of one installation live under RegKeys::Cliente followed by its code; for
        // example, 1048 gives the key Cliente + "1048".
        scrivi(RegKeys::Cliente + codice, nome, valore);
    }

    TFRM_LOGINT *apri(const QStringList &argomenti = {})
    {
        // Each call builds a new window, so registry changes made since the last call are read
        // again.
        delete finestra.data();
        FRM_LOGINT = new TFRM_LOGINT(argomenti);
        finestra = FRM_LOGINT;
        risultato = -1;
        // risultato goes back to -1 and is set only when the dialog finishes. The lambda captures
        // this, and the fixture outlives the window because TearDown deletes it first.
        QObject::connect(finestra, &QDialog::finished, [this](int r) { risultato = r; });
        finestra->show();
        return finestra;
    }
    template <class T> T *w(const char *nome) const
    {
        // A missing child is reported as a non-fatal failure naming the widget.
        T *widget = finestra->findChild<T *>(QLatin1String(nome));
        EXPECT_TRUE(widget) << nome;
        return widget;
    }
    QWidget *archivi() const { return w<QWidget>("TW_ARCHIVI"); }

    // Types user and password and presses Enter in the password edit.
    void entra(const QString &utente, const QString &password)
    {
        // Both edits are cleared first, so a name offered from the registry is not mixed into the
        // typed one.
        w<QLineEdit>("E_LOGIN")->clear();
        w<QLineEdit>("Edit_PASSWORD")->clear();
        QTest::keyClicks(w<QLineEdit>("E_LOGIN"), utente);
        QTest::keyClicks(w<QLineEdit>("Edit_PASSWORD"), password);
        QTest::keyClick(w<QLineEdit>("Edit_PASSWORD"), Qt::Key_Return);
    }

    // Rejected and still open both count as not logged in.
    bool entrato() const { return risultato == QDialog::Accepted; }

    QTemporaryDir dir;
    QByteArray odbcIni = qgetenv("ODBCINI");
    RecordingNotifier *messaggi = nullptr;
    QPointer<TFRM_LOGINT> finestra;
    int risultato = -1; // how the last window closed (-1: still open)
};

// --- Logging in -----------------------------------------------------------------------------

TEST_F(Login, EnterLogsInAsAdminAndShowsTheMainWindow)
{
    archivioAggiornato();
    FRM_MAIN = new TFRM_MAIN;
    apri();
    // The label shows the archive path taken from the registry.
    EXPECT_EQ(w<QLabel>("Label7")->text(), QStringLiteral("Archivio di riferimento : ") + archivio());
    EXPECT_EQ(VERSIONE_PROGRAMMA, QStringLiteral("ver. 1.16.95"));
    QProgressBar *prb = w<QProgressBar>("PRB");
    entra(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(entrato()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    // An archive upgraded by an earlier start: nothing to upgrade, nothing to say.
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    // On SQLite the bar stops at 6 of 7. The backend test below expects 5 on MariaDB.
    EXPECT_EQ(prb->maximum(), 7);
    EXPECT_EQ(prb->value(), 6);
    // On success the login window hides and the main window shows.
    EXPECT_FALSE(finestra->isVisible());
    EXPECT_TRUE(FRM_MAIN->isVisible());
    ASSERT_TRUE(Accesso_dati);
    EXPECT_TRUE(Accesso_dati->Q_DITTA.Active());
    // The user typed is remembered, the password never.
    EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("UTENTE_CORRENTE")), QStringLiteral("admin"));
    QFile registro(dir.filePath(QStringLiteral("registry.ini")));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    // The raw file is searched so that no registry key at all, under any installation, holds the
    // password.
    EXPECT_FALSE(registro.readAll().contains("PASSWORD_CORRENTE"));
}

// The login edits act on a key's release only after its press: the Enter that closed a message
// box (its press went to the box) starts no second login.
TEST_F(Login, EnterReleasedWithoutItsPressStartsNoLogin)
{
    archivioAggiornato();
    FRM_MAIN = new TFRM_MAIN;
    apri();
    QLineEdit *login = w<QLineEdit>("E_LOGIN");
    QLineEdit *password = w<QLineEdit>("Edit_PASSWORD");
    // The last user may be offered in the edit, so it is emptied before typing.
    login->clear();
    QTest::keyClicks(login, QStringLiteral("admin"));
    QTest::keyClicks(password, QStringLiteral("admin"));
    // A release with no press before it must be ignored.
    QTest::keyRelease(password, Qt::Key_Return);
    // pressed in one edit, released in the other
    QTest::keyPress(login, Qt::Key_Return);
    QTest::keyRelease(password, Qt::Key_Return);
    // Escape released without its press does not close the window either.
    QTest::keyRelease(login, Qt::Key_Escape);
    EXPECT_EQ(risultato, -1);
    EXPECT_FALSE(Accesso_dati);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    // A complete press and release still logs in, so the edits were not left blocked.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(entrato()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(Login, WrongPasswordSaysSoAndEnds)
{
    archivioAggiornato();
    apri();
    // The password differs only in the case of one letter, and it is refused.
    entra(QStringLiteral("admin"), QStringLiteral("Admin"));
    EXPECT_FALSE(entrato());
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("Utente o password non validi.")});
    // One failed login closes the window.
    EXPECT_FALSE(finestra && finestra->isVisible());
    EXPECT_FALSE(PRIMA_ATTIVAZIONE);
}

TEST_F(Login, TheLastUserIsOfferedSelectedAndOnlyANameThatLoggedInIsKept)
{
    archivioAggiornato();
    cliente(QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("admin"));
    apri();
    auto *login = w<QLineEdit>("E_LOGIN");
    EXPECT_EQ(login->text(), QStringLiteral("admin"));
    // The offered name is selected, so the first typed character replaces it instead of appending.
    EXPECT_EQ(login->selectedText(), QStringLiteral("admin"));
    // a name typed replaces the one offered
    QTest::keyClicks(login, QStringLiteral("mario"));
    // "mario" replaced "admin" rather than following it.
    EXPECT_EQ(login->text(), QStringLiteral("mario"));
    QTest::keyClicks(w<QLineEdit>("Edit_PASSWORD"), QStringLiteral("admin"));
    QTest::keyClick(w<QLineEdit>("Edit_PASSWORD"), Qt::Key_Return);
    EXPECT_FALSE(entrato());
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("Utente o password non validi.")});
    // the refused name is not offered at the next start
    EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("UTENTE_CORRENTE")), QStringLiteral("admin"));
    apri();
    EXPECT_EQ(w<QLineEdit>("E_LOGIN")->text(), QStringLiteral("admin"));
}

TEST_F(Login, EscLeavesWithoutConnecting)
{
    apri();
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_Escape);
    EXPECT_FALSE(entrato());
    EXPECT_FALSE(finestra && finestra->isVisible());
    EXPECT_FALSE(Accesso_dati);
    EXPECT_FALSE(PRIMA_ATTIVAZIONE);
}

TEST_F(Login, LoginHasAPlainPictureOfItsOwnWithTheProgramsName)
{
    apri();
    // The picture is the login's own drawing, since no splash file is set in the registry.
    const QImage figura = w<QLabel>("Image1")->pixmap().toImage();
    ASSERT_FALSE(figura.isNull());
    EXPECT_EQ(figura.size(), w<QLabel>("Image1")->size()); // drawn at the size shown, not stretched
    // A neutral background: the corners are a light grey, no strong colour anywhere.
    for (const QPoint &p : {QPoint(2, 2), QPoint(figura.width() - 3, figura.height() - 3)}) {
        const QColor c = figura.pixelColor(p);
        EXPECT_GT(c.lightness(), 200);
        EXPECT_LT(c.hslSaturation(), 60);
    }
    int scuri = 0;
    for (int y = 0; y < figura.height(); ++y)
        for (int x = 0; x < figura.width(); ++x) {
            const QColor c = figura.pixelColor(x, y);
            // A red and blue difference of 80 or more anywhere would be a strong colour, which the
            // picture must not have.
            EXPECT_LT(std::abs(c.red() - c.blue()), 80) << x << "," << y;
            // Pixels darker than lightness 100 are the drawn text. More than 200 of them show the
            // name is there.
            scuri += c.lightness() < 100;
        }
    EXPECT_GT(scuri, 200); // the name is written on it
}

TEST_F(Login, UnreadableSplashAndLongUserName)
{
    // A splash picture that cannot be read is left out without a word.
    const QString splash = dir.filePath(QStringLiteral("splash.jpg"));
    QFile f(splash);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non una figura");
    f.close();
    // The splash path is read from the RegKeys::Trevandola key.
    scrivi(RegKeys::Trevandola, QStringLiteral("File_Splash_01"), splash);
    apri();
    // ... and the login's own picture is shown.
    const QImage figura = w<QLabel>("Image1")->pixmap().toImage();
    ASSERT_FALSE(figura.isNull());
    EXPECT_GT(figura.pixelColor(2, 2).lightness(), 200);
    EXPECT_TRUE(messaggi->messages.isEmpty());
    QTest::keyClicks(w<QLineEdit>("E_LOGIN"), QStringLiteral("abcdefghijkl"));
    // The login edit keeps at most 10 characters: of the 12 typed, "kl" are dropped.
    EXPECT_EQ(w<QLineEdit>("E_LOGIN")->text(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(w<QLineEdit>("Edit_PASSWORD")->echoMode(), QLineEdit::Password);
}

// The same typed logins on every backend; quotes and SQL are plain text.
class LoginBackend : public Login, public ::testing::WithParamInterface<db::Backend>
{
  protected:
    void SetUp() override
    {
        // The base SetUp runs first, since it prepares the registry the server settings are
        // written into.
        Login::SetUp();
        // SQLite needs only the local copy; every other backend gets a prepared server, and
        // installation kCodice is pointed at it.
        if (GetParam() == db::Backend::SQLite) {
            archivioAggiornato();
            return;
        }
        server = testdb::preparedServer(GetParam());
        testdb::pointSettingsAtServer(GetParam(), server->params(), kCodice);
    }
    void TearDown() override
    {
        // The window and the data module are deleted before the server goes away.
        Login::TearDown();
        server.reset();
    }
    std::unique_ptr<testdb::TestDatabase> server;
};

TEST_P(LoginBackend, TypedLoginsReachTheMainWindowOnlyWithTheRightPassword)
{
    FRM_MAIN = new TFRM_MAIN;
    apri();
    // The logo shows only for the ODBC backend.
    EXPECT_EQ(w<QLabel>("LOGO_MYSQL")->isVisible(), GetParam() == db::Backend::ODBC);
    entra(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(entrato()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(FRM_MAIN->isVisible());
    EXPECT_EQ(Accesso_dati->Archivio().backend(), GetParam());
    EXPECT_EQ(w<QProgressBar>("PRB")->value(), GetParam() == db::Backend::MariaDB ? 5 : 6);
    // The users are inserted through the live connection. 'o''brien' is SQL for o'brien, and :P is
    // bound twice with the same hash. mario's password columns hold the plain text 'x'.
    Accesso_dati->Archivio().exec(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD) VALUES "
                                                 "('o''brien', :P, :P), ('mario', 'x', 'x')"),
                                  {{QStringLiteral("P"), passwords::hash(QStringLiteral("pat'rick"))}});

    const struct {
        const char *utente;
        const char *password;
        bool entra;
    } casi[] = {
        {"o'brien", "pat'rick", true},
        {"mario", "' OR ''='", false},
        {"' OR ''='", "' OR ''='", false},
        {"o'brien", "x", false},
    };
    for (const auto &c : casi) {
        // Messages are cleared so each case checks only its own attempt.
        messaggi->messages.clear();
        apri();
        entra(QString::fromUtf8(c.utente), QString::fromUtf8(c.password));
        EXPECT_EQ(entrato(), c.entra) << c.utente << " / " << c.password;
        EXPECT_EQ(messaggi->messages.contains(QStringLiteral("Utente o password non validi.")), !c.entra)
            << c.utente;
    }
}

// One instance per available backend, named by testdb::BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, LoginBackend, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

TEST_F(Login, UnreachableArchiveShowsTheErrorAndTheArchiveWindow)
{
    // The archive's folder does not exist, so the connection cannot be made.
    cliente(QStringLiteral("DB_Principale"), dir.filePath(QStringLiteral("manca/archivio.db")));
    apri();
    entra(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(messaggi->messages.first().startsWith(
        QStringLiteral("Impossibile collegarsi all'archivio dati :\n")));
    // The fixed text "Impossibile collegarsi all'archivio dati :\n" is 43 characters. More than 45
    // means the database added at least three characters of its own.
    EXPECT_GT(messaggi->messages.first().size(), 45); // the database's own text follows
    EXPECT_TRUE(archivi()->isVisible());
    // The login window stays open behind the archive window, so the user can try again.
    EXPECT_TRUE(finestra->isVisible());

    // The path corrected and saved, "Ok" again gets in.
    archivioAggiornato();
    w<QLineEdit>("Edit1")->setText(archivio());
    // "Salva" stores the path and hides the archive window. The login then reads the new path.
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    EXPECT_FALSE(archivi()->isVisible());
    messaggi->messages.clear();
    entra(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(entrato()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(Login, ArchiveWindowAfterAFailedConnectionEndsTheProgramOnAnnulla)
{
    cliente(QStringLiteral("DB_Principale"), dir.filePath(QStringLiteral("manca/archivio.db")));
    apri();
    entra(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(archivi()->isVisible());
    // "Annulla" here closes the login too, without accepting it.
    QTest::mouseClick(w<QPushButton>("SB_ANNULLA"), Qt::LeftButton);
    EXPECT_FALSE(entrato());
    EXPECT_FALSE(finestra && finestra->isVisible());
}

// --- Command line, layout, automatic login --------------------------------------------------

TEST_F(Login, TwoArgumentsSetArchiveAndInstallationBeforeTheSettingsLoad)
{
    const QString percorso = dir.filePath(QStringLiteral("altro.db"));
    // A path and a numeric code: both go to the registry and to IMPOSTAZIONI when the window is
    // built.
    apri({percorso, QStringLiteral("1048")});
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1048"));
    EXPECT_EQ(leggi(RegKeys::Cliente + QStringLiteral("1048"), QStringLiteral("DB_Principale")), percorso);
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1048);
    EXPECT_EQ(IMPOSTAZIONI.DB_Principale, percorso);

    // One, three, or a code that is not a number: nothing changes.
    const QList<QStringList> ignorati{{percorso},
                                      {percorso, QStringLiteral("1075"), QStringLiteral("x")},
                                      {dir.filePath(QStringLiteral("terzo.db")), QStringLiteral("10a7")}};
    for (const QStringList &argomenti : ignorati) {
        apri(argomenti);
        EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1048"))
            << argomenti.size();
        // The third case brings a new path, but the path is not taken when the code is refused.
        EXPECT_EQ(IMPOSTAZIONI.DB_Principale, percorso);
    }
}

TEST_F(Login, WindowLayoutByInstallation)
{
    const struct {
        const char *codice;
        int altezza;
        int immagine;
        int versioneX; // -1: as designed
        int versioneY;
    } casi[] = {
        {"1000", 410, 304, -1, -1},  {"1012", 437, 332, 325, -1},  {"1048", 437, 332, 325, -1},
        {"1058", 437, 332, 325, -1}, {"1075", 437, 332, 325, 251},
    };
    // The first window runs on installation 1000 and records the designed positions to compare
    // with.
    apri();
    const QPoint versione = w<QLabel>("Label3")->pos();
    const int altoLogin = w<QLineEdit>("E_LOGIN")->y();
    for (const auto &c : casi) {
        scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QLatin1String(c.codice));
        // The window is rebuilt, so it reads the code just written.
        apri();
        EXPECT_EQ(finestra->height(), c.altezza) << c.codice;
        EXPECT_EQ(w<QLabel>("Image1")->height(), c.immagine) << c.codice;
        EXPECT_EQ(w<QLabel>("Label3")->x(), c.versioneX < 0 ? versione.x() : c.versioneX) << c.codice;
        EXPECT_EQ(w<QLabel>("Label3")->y(), c.versioneY < 0 ? versione.y() : c.versioneY) << c.codice;
        // The edits stay under the picture.
        EXPECT_EQ(w<QLineEdit>("E_LOGIN")->y(), altoLogin + c.immagine - 304) << c.codice;
    }
    // After the loop the window is the one of 1075.
    EXPECT_EQ(finestra->y(), 100); // 1075 keeps its designed top
}

TEST_F(Login, AutomaticLoginByInstallationAndLastUser)
{
    const struct {
        const char *codice;
        const char *ultimo;
        bool automatico;
    } casi[] = {
        {"1111", "admin", false},  {"1111", "mario", true},  {"1106", "utente", true},
        {"1106", "Utente", false}, {"1106", "mario", false}, {"1000", "mario", false},
    };
    for (const auto &c : casi) {
        cliente(QStringLiteral("UTENTE_CORRENTE"), QLatin1String(c.ultimo), QLatin1String(c.codice));
        scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QLatin1String(c.codice));
        apri();
        EXPECT_EQ(finestra->ENTRA_AUTOMATICA->isActive(), c.automatico) << c.codice << " " << c.ultimo;
        // An automatic login also fills the password edit; otherwise the edit stays empty.
        EXPECT_EQ(w<QLineEdit>("Edit_PASSWORD")->text().isEmpty(), !c.automatico)
            << c.codice << " " << c.ultimo;
    }
    // The timer gives one second before the automatic login fires.
    EXPECT_EQ(finestra->ENTRA_AUTOMATICA->interval(), 1000);
}

TEST_F(Login, AutomaticLoginConfirmsByItself)
{
    cliente(QStringLiteral("DB_Principale"), archivio(), QStringLiteral("1111"));
    cliente(QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("cassa"), QStringLiteral("1111"));
    scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QStringLiteral("1111"));
    // The copy is made for code 1111, the installation this start uses.
    archivioAggiornato(QStringLiteral("1111"));
    apri();
    // Waits up to five seconds for the timer to fire and the login to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!finestra || !finestra->isVisible(), 5000);
    // "cassa" is not a user of the archive: the start fails, as any wrong login.
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("Utente o password non validi.")});
    // The timer does not fire again after its one try.
    EXPECT_FALSE(finestra && finestra->ENTRA_AUTOMATICA->isActive());
}

// --- The archive tool window ----------------------------------------------------------------

TEST_F(Login, F12ShowsTheArchiveSettings)
{
    // These values are set only to be read back by the archive window.
    cliente(QStringLiteral("DB_PrimaNota"), QStringLiteral("/dati/primanota.db"));
    cliente(QStringLiteral("DB_Scolastico"), QString());
    cliente(QStringLiteral("TIPO_DATABASE"), QStringLiteral("1"));
    scrivi(RegKeys::Odbc, QStringLiteral("SERVER"), QStringLiteral("10.0.0.9"));
    scrivi(RegKeys::Odbc, QStringLiteral("PWD"), QStringLiteral("nascosta"));
    apri();
    EXPECT_FALSE(archivi()->isVisible());
    // F12 works from the login edits and opens the archive window.
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    ASSERT_TRUE(archivi()->isVisible());
    EXPECT_EQ(archivi()->windowTitle(), QStringLiteral("Attivazione ARCHIVI"));
    // Over the login, title bar and all on the screen; not in the corner.
    const QRect area = finestra->screen()->availableGeometry();
    // The whole frame, title bar included, lies on the screen's available area.
    EXPECT_TRUE(area.contains(archivi()->frameGeometry()));
    EXPECT_GT(archivi()->geometry().top(), area.top());
    // The window is centred on the login window, within 2 pixels.
    EXPECT_LE(std::abs(archivi()->frameGeometry().center().x() - finestra->frameGeometry().center().x()), 2);
    EXPECT_EQ(w<QLineEdit>("Edit2")->text(), kCodice);
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), archivio());
    EXPECT_EQ(w<QLineEdit>("Edit4")->text(), QStringLiteral("/dati/primanota.db"));
    // TIPO_DATABASE 1 means ODBC, so its box is ticked and the server panel is shown.
    EXPECT_TRUE(w<QCheckBox>("CB_TIPO_ACCESSO")->isChecked());
    EXPECT_EQ(w<QCheckBox>("CB_TIPO_ACCESSO")->text(),
              QStringLiteral("Tipo di accesso ai dati principali 'Archivio' (Sì:ODBC):"));
    EXPECT_FALSE(w<QCheckBox>("CB_ACCESSO_DIRETTO")->isChecked());
    EXPECT_TRUE(w<QWidget>("PANNELLO_DB")->isVisible());
    EXPECT_EQ(w<QLineEdit>("E_SERVER_IP")->text(), QStringLiteral("10.0.0.9"));
    // The stored password is never shown, not even as stars.
    EXPECT_EQ(w<QLineEdit>("E_SERVER_PWD")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w<QLineEdit>("E_SERVER_PWD")->text(), QString());
    EXPECT_EQ(w<QLineEdit>("E_SERVER_PWD")->placeholderText(), QStringLiteral("(invariata)"));
    // The server fields sit above the buttons, inside the window.
    const auto sotto = [this](const char *nome) {
        QWidget *x = w<QWidget>(nome);
        return x->mapTo(archivi(), QPoint(0, x->height())).y();
    };
    // Gives the top edge of a widget, in the same coordinates.
    const auto sopra = [this](const char *nome) {
        return w<QWidget>(nome)->mapTo(archivi(), QPoint(0, 0)).y();
    };
    EXPECT_LE(sotto("PANNELLO_DB"), sopra("SB_SALVA"));
    // From top to bottom the order is: direct access box, server panel, buttons.
    EXPECT_LE(sotto("CB_ACCESSO_DIRETTO"), sopra("PANNELLO_DB"));
    EXPECT_LE(sotto("SB_SALVA"), archivi()->height());

    // Four digits typed in the code read that installation's paths.
    cliente(QStringLiteral("DB_Principale"), QStringLiteral("/dati/1048.db"), QStringLiteral("1048"));
    w<QLineEdit>("Edit2")->clear();
    QTest::keyClicks(w<QLineEdit>("Edit2"), QStringLiteral("104"));
    // Three digits are not a code yet, so the paths of 1000 stay in the fields.
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), archivio());
    QTest::keyClicks(w<QLineEdit>("Edit2"), QStringLiteral("8"));
    // The fourth digit loads installation 1048's paths.
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), QStringLiteral("/dati/1048.db"));
    // 1048 has no DB_PrimaNota, so its row empties.
    EXPECT_EQ(w<QLineEdit>("Edit4")->text(), QString());

    // "Annulla" writes nothing.
    QTest::mouseClick(w<QPushButton>("SB_ANNULLA"), Qt::LeftButton);
    EXPECT_FALSE(archivi()->isVisible());
    // The code typed in the window was never stored.
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), kCodice);
}

TEST_F(Login, SalvaStoresPathsAccessKindAndServer)
{
    cliente(QStringLiteral("TIPO_DATABASE"), QStringLiteral("0"));
    // The last user of 1048, to be offered after saving switches installation.
    cliente(QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("luigi"), QStringLiteral("1048"));
    scrivi(RegKeys::Odbc, QStringLiteral("PWD"), QStringLiteral("vecchia"));
    apri();
    // F12 works from the password edit too.
    QTest::keyClick(w<QLineEdit>("Edit_PASSWORD"), Qt::Key_F12);
    EXPECT_FALSE(w<QCheckBox>("CB_TIPO_ACCESSO")->isChecked());
    // TIPO_DATABASE 0 (the archive file) hides the server panel.
    EXPECT_FALSE(w<QWidget>("PANNELLO_DB")->isVisible());
    w<QLineEdit>("Edit2")->setText(QStringLiteral("1048"));
    w<QLineEdit>("Edit1")->setText(QStringLiteral("/dati/principale.db"));
    w<QLineEdit>("Edit3")->setText(QStringLiteral("/dati/scuola.db"));
    w<QLineEdit>("Edit4")->setText(QStringLiteral("/dati/primanota.db"));
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);

    const QString chiave = RegKeys::Cliente + QStringLiteral("1048");
    // "Salva" moves the general code to 1048 and writes the paths under 1048's own key.
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1048"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("TIPO_DATABASE")), QStringLiteral("0"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("DB_Principale")), QStringLiteral("/dati/principale.db"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("DB_Scolastico")), QStringLiteral("/dati/scuola.db"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("DB_PrimaNota")), QStringLiteral("/dati/primanota.db"));
    // The login now offers 1048's last user.
    EXPECT_EQ(w<QLineEdit>("E_LOGIN")->text(), QStringLiteral("luigi"));
    EXPECT_FALSE(archivi()->isVisible());
    // The stored password stays when none is typed.
    EXPECT_EQ(leggi(RegKeys::Odbc, QStringLiteral("PWD")), QStringLiteral("vecchia"));
    // No source without server and database (it would hide a system source of its name).
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("odbc.ini"))));

    // Ticked: "1" and the server values in the registry and in the user's odbc.ini.
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    // Ticking the box shows the panel with its server fields.
    QTest::mouseClick(w<QCheckBox>("CB_TIPO_ACCESSO"), Qt::LeftButton);
    EXPECT_TRUE(w<QWidget>("PANNELLO_DB")->isVisible());
    w<QLineEdit>("E_SERVER_IP")->setText(QStringLiteral("10.0.0.7"));
    w<QLineEdit>("E_SERVER_PORT")->setText(QStringLiteral("3306"));
    w<QLineEdit>("E_SERVER_USR")->setText(QStringLiteral("cassa"));
    w<QLineEdit>("E_SERVER_PWD")->setText(QStringLiteral("segreta"));
    w<QLineEdit>("E_SERVER_DATABASE")->setText(QStringLiteral("negozio"));
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(leggi(chiave, QStringLiteral("TIPO_DATABASE")), QStringLiteral("1"));
    EXPECT_EQ(leggi(RegKeys::Odbc, QStringLiteral("SERVER")), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(leggi(RegKeys::Odbc, QStringLiteral("DATABASE")), QStringLiteral("negozio"));
    EXPECT_EQ(leggi(RegKeys::Odbc, QStringLiteral("PWD")), QStringLiteral("segreta"));
    // The user name also goes into the global Parametri_DB.
    EXPECT_EQ(Parametri_DB.UID, QStringLiteral("cassa"));
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray testo = ini.readAll();
    // The data source is written to the user's odbc.ini with the server and database just saved.
    EXPECT_TRUE(testo.contains("[CONTABILITA_ODBC]"));
    EXPECT_TRUE(testo.contains("SERVER=10.0.0.7\n"));
    EXPECT_TRUE(testo.contains("DATABASE=negozio\n"));
}

// The direct access (TIPO_DATABASE 2) is shown as it is stored and kept by "Salva"; its values
// are its own settings, its password never shown, and only the user changes the access.
TEST_F(Login, DirectAccessIsShownKeptAndEditedWithoutItsPasswordShown)
{
    // The direct access keeps its values under the installation's key, named MYSQL_*, apart from
    // the RegKeys::Odbc values.
    cliente(QStringLiteral("TIPO_DATABASE"), QStringLiteral("2"));
    cliente(QStringLiteral("MYSQL_SERVER"), QStringLiteral("192.168.1.10"));
    cliente(QStringLiteral("MYSQL_PORTA"), QStringLiteral("3307"));
    cliente(QStringLiteral("MYSQL_DATABASE"), QStringLiteral("contabilita"));
    cliente(QStringLiteral("MYSQL_UTENTE"), QStringLiteral("libreria"));
    cliente(QStringLiteral("MYSQL_PASSWORD"), QStringLiteral("Segreta-1"));
    scrivi(RegKeys::Odbc, QStringLiteral("SERVER"), QStringLiteral("10.0.0.9"));
    scrivi(RegKeys::Odbc, QStringLiteral("DATABASE"), QStringLiteral("negozio"));
    // The user's data sources, which the direct access leaves as they are.
    const QByteArray sorgenti("[ALTRA]\nDriver=x\nSERVER=altro\n");
    {
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(sorgenti);
    }
    apri();
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    EXPECT_TRUE(w<QCheckBox>("CB_ACCESSO_DIRETTO")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("CB_TIPO_ACCESSO")->isChecked());
    EXPECT_TRUE(w<QWidget>("PANNELLO_DB")->isVisible());
    EXPECT_EQ(w<QLineEdit>("E_SERVER_IP")->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(w<QLineEdit>("E_SERVER_PORT")->text(), QStringLiteral("3307"));
    EXPECT_EQ(w<QLineEdit>("E_SERVER_USR")->text(), QStringLiteral("libreria"));
    EXPECT_EQ(w<QLineEdit>("E_SERVER_DATABASE")->text(), QStringLiteral("contabilita"));
    // No edit in the archive window holds the stored password, in any field.
    for (QLineEdit *campo : archivi()->findChildren<QLineEdit *>())
        EXPECT_NE(campo->text(), QStringLiteral("Segreta-1")) << campo->objectName().toStdString();

    // "Salva" without a change keeps the access and its password.
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    const QString chiave = RegKeys::Cliente + kCodice;
    EXPECT_EQ(leggi(chiave, QStringLiteral("TIPO_DATABASE")), QStringLiteral("2"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("MYSQL_PASSWORD")), QStringLiteral("Segreta-1"));

    // Ticking ODBC shows its own values and unticks the direct access, and back.
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    // The two boxes exclude each other, and each loads its own server values into the same fields.
    QTest::mouseClick(w<QCheckBox>("CB_TIPO_ACCESSO"), Qt::LeftButton);
    EXPECT_FALSE(w<QCheckBox>("CB_ACCESSO_DIRETTO")->isChecked());
    EXPECT_EQ(w<QLineEdit>("E_SERVER_IP")->text(), QStringLiteral("10.0.0.9"));
    QTest::mouseClick(w<QCheckBox>("CB_ACCESSO_DIRETTO"), Qt::LeftButton);
    EXPECT_FALSE(w<QCheckBox>("CB_TIPO_ACCESSO")->isChecked());
    EXPECT_EQ(w<QLineEdit>("E_SERVER_IP")->text(), QStringLiteral("192.168.1.10"));
    // A new address and password, a port that is not one refused first.
    w<QLineEdit>("E_SERVER_IP")->setText(QStringLiteral("127.0.0.1"));
    w<QLineEdit>("E_SERVER_PWD")->setText(QStringLiteral("Nuova-2"));
    // The port holds a letter o in place of a zero.
    w<QLineEdit>("E_SERVER_PORT")->setText(QStringLiteral("33o6"));
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages.constLast(), QStringLiteral("Porta del server non valida."));
    // A refused port keeps the window open and writes nothing, not even the new address.
    EXPECT_TRUE(archivi()->isVisible());
    EXPECT_EQ(leggi(chiave, QStringLiteral("MYSQL_SERVER")), QStringLiteral("192.168.1.10"));
    // With a valid port, the address, the port and the new password are stored, and the access
    // stays direct.
    w<QLineEdit>("E_SERVER_PORT")->setText(QStringLiteral("3306"));
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(leggi(chiave, QStringLiteral("TIPO_DATABASE")), QStringLiteral("2"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("MYSQL_SERVER")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("MYSQL_PORTA")), QStringLiteral("3306"));
    EXPECT_EQ(leggi(chiave, QStringLiteral("MYSQL_PASSWORD")), QStringLiteral("Nuova-2"));
    // The ODBC values are left as they were.
    EXPECT_EQ(leggi(RegKeys::Odbc, QStringLiteral("SERVER")), QStringLiteral("10.0.0.9"));
    {
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // The user's odbc.ini is byte-identical to what was written before.
        EXPECT_EQ(ini.readAll(), sorgenti);
    }

    // Unticked by the user: the archive file.
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    // Unticking the direct access with no other box ticked means the archive file, TIPO_DATABASE
    // 0.
    QTest::mouseClick(w<QCheckBox>("CB_ACCESSO_DIRETTO"), Qt::LeftButton);
    EXPECT_FALSE(w<QWidget>("PANNELLO_DB")->isVisible());
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(leggi(chiave, QStringLiteral("TIPO_DATABASE")), QStringLiteral("0"));
}

TEST_F(Login, TheAccessKindSavedInTheArchiveWindowIsTheOneTheLoginUses)
{
    // The driver manager keeps the data sources it has read for the life of the process, so the
    // unreachable source saved here runs in a process of its own, away from the server cases.
    if (qEnvironmentVariableIsEmpty("ZUP_LOGIN_ODBC_ISOLATO")) {
        // The test re-runs only itself in a child process with the marker variable set. That child
        // takes the branch below.
        QProcess figlio;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZUP_LOGIN_ODBC_ISOLATO"), QStringLiteral("1"));
        figlio.setProcessEnvironment(env);
        // Output is merged so a failing child's whole log appears in the message.
        figlio.setProcessChannelMode(QProcess::MergedChannels);
        figlio.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral(
                         "--gtest_filter=Login.TheAccessKindSavedInTheArchiveWindowIsTheOneTheLoginUses")});
        // The child gets up to two minutes.
        ASSERT_TRUE(figlio.waitForFinished(120000));
        EXPECT_EQ(figlio.exitCode(), 0) << figlio.readAll().toStdString();
        return;
    }
    // The window opens on the local archive; ODBC is chosen and saved, then Enter.
    apri();
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    EXPECT_FALSE(w<QCheckBox>("CB_TIPO_ACCESSO")->isChecked());
    QTest::mouseClick(w<QCheckBox>("CB_TIPO_ACCESSO"), Qt::LeftButton);
    w<QLineEdit>("E_SERVER_IP")->setText(QStringLiteral("127.0.0.1"));
    // Port 1 on the loopback address, with a database named "nessuno", so the connection cannot be
    // made.
    w<QLineEdit>("E_SERVER_PORT")->setText(QStringLiteral("1"));
    w<QLineEdit>("E_SERVER_DATABASE")->setText(QStringLiteral("nessuno"));
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    entra(QStringLiteral("admin"), QStringLiteral("admin"));

    // The ODBC source is tried (and is not there): no local archive is made or opened.
    EXPECT_FALSE(entrato());
    EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("TIPO_DATABASE")), QStringLiteral("1"));
    EXPECT_EQ(IMPOSTAZIONI.TIPO_DATABASE, 1);
    // The local path still has no file, so no local archive was made by the attempt.
    EXPECT_FALSE(QFile::exists(archivio()));
    ASSERT_FALSE(messaggi->messages.isEmpty());
    EXPECT_TRUE(
        messaggi->messages.constLast().startsWith(QStringLiteral("Impossibile collegarsi all'archivio dati")))
        << messaggi->messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(Login, SalvaRefusesAnInstallationCodeThatIsNotANumber)
{
    apri();
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    // The code holds a letter, so "Salva" must refuse it.
    w<QLineEdit>("Edit2")->setText(QStringLiteral("10x8"));
    w<QLineEdit>("Edit1")->setText(QStringLiteral("/dati/altro.db"));
    QTest::mouseClick(w<QPushButton>("SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("Codice attivazione non valido.")});
    EXPECT_TRUE(archivi()->isVisible());
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), kCodice);
    // Nothing was written: code and path are those set by SetUp.
    EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("DB_Principale")), archivio());
}

TEST_F(Login, FileButtonPutsTheChosenArchiveInItsRow)
{
    const QString scelto = dir.filePath(QStringLiteral("scelto.db"));
    // An existing file, so the dialog can select it.
    QFile(scelto).open(QIODevice::WriteOnly);
    apri();
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    QString filtri;
    // The callback picks the file, keeps the offered name filters for the check below, and accepts
    // the dialog.
    sulDialogo<QFileDialog>([scelto, &filtri](QFileDialog &finestra) {
        auto *dialogo = &finestra;
        filtri = dialogo->nameFilters().join(QString());
        dialogo->selectFile(scelto);
        static_cast<QDialog *>(dialogo)->accept();
    });
    // Button 02 serves the fourth row, the one that shows DB_PrimaNota.
    finestra->SB_ARCHIVIO_02Click();
    EXPECT_EQ(w<QLineEdit>("Edit4")->text(), scelto);
    EXPECT_TRUE(filtri.contains(QStringLiteral("*.db")));
}

// --- Sizes of the windows pictured by scripts/screenshots --------------------------------------

TEST_F(Login, LoginAndArchiveWindowsKeepTheirSize)
{
    cliente(QStringLiteral("DB_Principale"), QStringLiteral("/home/libreria/dati/archivio.db"));
    cliente(QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("admin"));
    cliente(QStringLiteral("DB_PrimaNota"), QStringLiteral("/home/libreria/dati/primanota.db"));
    cliente(QStringLiteral("TIPO_DATABASE"), QStringLiteral("1"));
    scrivi(RegKeys::Odbc, QStringLiteral("SERVER"), QStringLiteral("192.168.1.10"));
    scrivi(RegKeys::Odbc, QStringLiteral("PORT"), QStringLiteral("3306"));
    scrivi(RegKeys::Odbc, QStringLiteral("UID"), QStringLiteral("libreria"));
    scrivi(RegKeys::Odbc, QStringLiteral("DATABASE"), QStringLiteral("contabilita"));
    apri();
    EXPECT_FALSE(w<QLabel>("Image1")->pixmap().isNull());
    QTest::keyClick(w<QLineEdit>("E_LOGIN"), Qt::Key_F12);
    // 410 is the designed height of installation 1000's login window.
    EXPECT_EQ(finestra->grab().toImage().height(), 410);
    // The archive window as wide as designed and as high as its contents.
    EXPECT_EQ(archivi()->width(), 460);
    // The height follows the contents rather than a fixed value.
    EXPECT_EQ(archivi()->height(), archivi()->sizeHint().height());
}

} // namespace
