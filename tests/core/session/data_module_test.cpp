// The main data module: the start-up sequence (connection by TIPO_DATABASE, installation code,
// the company's code, the built-in user, the user check with hashes, the amount mask), the
// cash-book archive, the subcategory lookup, the stock-count date of publishers, the category
// codes, the shutdown and the odbc.ini entry.

#include "core/admin/users_logic.h"
#include "core/base/file_modes.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/passwords.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "core/data/odbc_ini.h"
#include "core/records/records.h"
#include "core/schema/schema_upgrade.h"
#include "core/session/data_module.h"
#include "core/session/server_options.h"
#include "platform/files/safe_files.h"
#include "platform/letters/docx.h"
#include "platform/registry/registry.h"
#include "platform/spreadsheet/sheet_reader.h"

#include "support/server_start.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Drives the data module's start and its helpers through Google Test fixtures. The Avvio fixture
// gives each test a private registry file, log folder and archive path, and installs a recording
// notifier. Its avvia helper saves the typed user and password into the settings, builds a fresh
// TAccesso_dati and runs ACCESSO_DATICreate with a counter of progress steps. AvvioBackend repeats
// a test on each backend, AvvioDitta prepares a company archive, and ModuloAperto starts on an
// archive that is already up to date. Server tests skip when no test server is available, and
// child processes check SQLite's locks or read the archive as another program would. PrintTo lets
// gtest print QString values in failure messages.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

// SetUp writes this as the general ZUPCOD setting, and cliente() appends it to RegKeys::Cliente to
// name the section holding the archive path, the log folder and the server settings, unless
// another code is passed.
const QString kCodice = QStringLiteral("1000"); // an installation code without variants

// A private registry, log folder and archive path; the module is created on demand.
class Avvio : public ::testing::Test
{
  protected:
    // The registry is pointed at a file in the temporary folder before anything reads settings.
    // The global settings, database parameters and amount mask are then reset, so no test sees
    // values left by another.
    void SetUp() override
    {
        // A fatal assertion in SetUp stops the test before anything is written outside a valid
        // temporary folder.
        ASSERT_TRUE(dir.isValid());
        Registry::setCurrentUserFile(dir.filePath(QStringLiteral("registry.ini")));
        IMPOSTAZIONI = ZUP_Setting();
        Parametri_DB = ZUP_ParametriDB();
        FORMATO_IMPORTI.clear();
        // messaggi keeps a raw pointer taken before the unique_ptr is moved into IMPOSTA_NOTIFICA,
        // so tests can read the recorded messages and queue answers.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // The log folder must exist because SENTIERO_LOG below points into it.
        QDir().mkpath(cartellaLog());
        scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), kCodice);
        // The archive path and the log folder go under this installation's client section; the log
        // path is stored with a trailing slash.
        cliente(QStringLiteral("DB_Principale"), archivio());
        cliente(QStringLiteral("SENTIERO_LOG"), cartellaLog() + QLatin1Char('/'));
    }

    // The module is destroyed before the global Accesso_dati, which avvia pointed at it, is
    // cleared, so no later code is left holding a pointer to a freed module.
    void TearDown() override
    {
        modulo.reset();
        Accesso_dati = nullptr;
    }

    QString archivio() const { return dir.filePath(QStringLiteral("archivio.db")); }
    QString cartellaLog() const { return dir.filePath(QStringLiteral("log")); }

    // Puts at the archive's path the archive an earlier start of the installation left
    // (upgraded once per program): the start finds nothing to upgrade.
    void archivioAggiornato()
    {
        // The copy is made under fresh settings whose ZUPCOD is the fixture's code, and the test's
        // own settings are restored before the assertion. ASSERT_TRUE returns from this function
        // at once, so asserting first would leave the altered settings in place on failure.
        const ZUP_Setting impostazioni = IMPOSTAZIONI;
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = kCodice.toInt();
        const bool copiato = testdb::UpgradedArchive::copyFileTo(archivio());
        IMPOSTAZIONI = impostazioni;
        ASSERT_TRUE(copiato);
    }

    // sync() puts the value in the file at once, so a start that loads settings, or a test that
    // reads registry.ini directly, already finds it.
    static void scrivi(const QString &chiave, const QString &nome, const QString &valore)
    {
        Registry::currentUser().writeString(chiave, nome, valore);
        Registry::currentUser().sync();
    }
    static QString leggi(const QString &chiave, const QString &nome)
    {
        // A missing key reads as a null QString, so comparisons against expected text simply fail
        // instead of throwing.
        return Registry::currentUser().readString(chiave, nome).value_or(QString());
    }
    // The section is RegKeys::Cliente followed by the code: with the default code the value goes
    // under RegKeys::Cliente + "1000".
    static void cliente(const QString &nome, const QString &valore, const QString &codice = kCodice)
    {
        scrivi(RegKeys::Cliente + codice, nome, valore);
    }

    // The start as the login window and its confirmation run it; counts the progress steps.
    TAccesso_dati::EsitoAvvio avvia(const QString &utente, const QString &password)
    {
        // Loading, changing and saving the settings puts the user and password where the login
        // window would leave them, so the start reads them as typed.
        CARICA_IMPOSTAZIONI();
        IMPOSTAZIONI.UTENTE_CORRENTE = utente;
        IMPOSTAZIONI.PASSWORD_CORRENTE = password;
        SALVA_IMPOSTAZIONI();
        // Resetting first destroys the previous module before the new one is built. A plain
        // assignment would construct the new module while the old one still held its connections.
        modulo.reset();
        modulo = std::make_unique<TAccesso_dati>();
        Accesso_dati = modulo.get();
        // The counter is zeroed for each start, and the callback passed to ACCESSO_DATICreate adds
        // one per progress step.
        passi = 0;
        return modulo->ACCESSO_DATICreate([this] { ++passi; });
    }

    // This needs a module from avvia; it returns the open archive connection of the current
    // module.
    db::Database &db() const { return modulo->Archivio(); }

    // The same bound value goes into PASSWORD and PPASSWORD. A null QVariant stores NULL in both,
    // and named binding keeps quotes in names and passwords as plain text.
    void aggiungiUtente(const QString &utente, const QVariant &password)
    {
        db().exec(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD) VALUES (:U, :P, :P)"),
                  {{QStringLiteral("U"), utente}, {QStringLiteral("P"), password}});
    }
    // A NULL password reads back as an empty string through toString().
    QString passwordSalvata(const QString &utente) const
    {
        return db()
            .scalar(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = :U"),
                    {{QStringLiteral("U"), utente}})
            .toString();
    }

    // The temporary folder, with the registry, the logs and the archive in it, is removed when the
    // fixture is destroyed.
    QTemporaryDir dir;
    // Not owning: the notifier belongs to the global notification slot after SetUp.
    RecordingNotifier *messaggi = nullptr;
    std::unique_ptr<TAccesso_dati> modulo;
    int passi = 0;
};

// --- Start on a new SQLite archive ----------------------------------------------------------

TEST_F(Avvio, NewArchiveLogsInAsAdminWithTheDefaultPassword)
{
    // The program's own hash cost, not the tests' cheap one.
    CostoHashDelProgramma costo;
    // With the CostoHashDelProgramma guard alive for the whole test, the admin hash made at first
    // start carries the program's own Argon2id parameters.
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_EQ(passi, 6); // the upgrade, the letterhead, three lookups, the cash book
    EXPECT_TRUE(modulo->Q_DITTA.Active());
    EXPECT_TRUE(modulo->TB_TIPOANAGR.Active());
    EXPECT_TRUE(modulo->TB_TIPOPAGAMENTO.Active());
    EXPECT_TRUE(modulo->Q_CAMBIO.Active());
    // The built-in user is made with permission type 1.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE='admin'")).toInt(),
              1);
    const QString salvata = passwordSalvata(QStringLiteral("admin"));
    // The prefix is the Argon2id hash format, version 19, with m=65536 KiB of memory (64 MiB), two
    // passes and one lane.
    EXPECT_TRUE(salvata.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")))
        << salvata.toStdString();
    // The default password stays out of the settings file.
    EXPECT_FALSE(Registry::currentUser().readString(RegKeys::Generale, QStringLiteral("PASSWORD_ADMIN")));
    // Scanning the raw file catches the key under any section, not only RegKeys::Generale.
    QFile registro(dir.filePath(QStringLiteral("registry.ini")));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    EXPECT_FALSE(registro.readAll().contains("PASSWORD_ADMIN"));
}

TEST_F(Avvio, DefaultPasswordSettingNeverOpensAnArchiveWhoseAdminExists)
{
    archivioAggiornato();
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // admin's password is replaced in both columns by a hash of another password, as the users
    // window would leave it.
    db().exec(QStringLiteral("UPDATE TB_UTENTI SET PASSWORD = :P, PPASSWORD = :P WHERE UTENTE = 'admin'"),
              {{QStringLiteral("P"), passwords::hash(QStringLiteral("Nuova!9"))}});
    // The default-password setting now names the old password; since admin already exists, the
    // setting must not open the archive.
    scrivi(RegKeys::Generale, QStringLiteral("PASSWORD_ADMIN"), QStringLiteral("admin"));
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::LoginFallito);
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("Nuova!9")), TAccesso_dati::EsitoAvvio::Riuscito);
    // A single row shows that the start made no second admin because of the setting.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI")).toInt(), 1);
}

TEST_F(Avvio, UserIsTheStoredNameAfterTheLogin)
{
    archivioAggiornato();
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    aggiungiUtente(QStringLiteral("Mario"), passwords::hash(QStringLiteral("m")));
    const struct {
        const char *digitato;
        const char *password;
        const char *salvato;
    } casi[] = {{"ADMIN", "admin", "admin"}, {"Admin", "admin", "admin"}, {"mARIO", "m", "Mario"}};
    for (const auto &c : casi) {
        ASSERT_EQ(avvia(s(c.digitato), s(c.password)), TAccesso_dati::EsitoAvvio::Riuscito) << c.digitato;
        EXPECT_EQ(IMPOSTAZIONI.UTENTE_CORRENTE, s(c.salvato)) << c.digitato;
        EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("UTENTE_CORRENTE")), s(c.salvato))
            << c.digitato;
    }
    // A failed login keeps what was typed.
    EXPECT_EQ(avvia(QStringLiteral("MARIO"), QStringLiteral("x")), TAccesso_dati::EsitoAvvio::LoginFallito);
    EXPECT_EQ(IMPOSTAZIONI.UTENTE_CORRENTE, QStringLiteral("MARIO"));
}

TEST_F(Avvio, MissingUserCostsTheSameHashCheckAsAWrongPassword)
{
    archivioAggiornato();
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // A user with a NULL password, next to an existing user and a name that is not there at all.
    aggiungiUtente(QStringLiteral("nullo"), QVariant());
    // Each of the three wrong logins, whether the user exists, is missing or has no password, must
    // run exactly one password verification, so the three cases cost the same hashing work.
    for (const char *utente : {"admin", "nessuno", "nullo"}) {
        const int prima = passwords::verifications();
        EXPECT_FALSE(modulo->VERIFICA_LOGIN(s(utente), QStringLiteral("sbagliata"))) << utente;
        EXPECT_EQ(passwords::verifications() - prima, 1) << utente;
    }
    // The stand-in hash has the parameters of a real one.
    CostoHashDelProgramma costo;
    // A hash made under the program's cost carries the same parameter prefix that the first test
    // checks on the admin hash.
    const QString vero = passwords::hash(QStringLiteral("x"));
    EXPECT_TRUE(vero.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$"))) << vero.toStdString();
}

// Returns the low twelve mode bits (permissions plus setuid, setgid and sticky). A regular file
// with st_mode 0100600 gives 0600, and a failed stat gives -1, so a missing file fails any
// comparison.
int modo(const QString &file)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST_F(Avvio, ArchiveAndLogsAreNotForOthers)
{
    // With umask 022 a file would normally be created 0644, so finding 0600 proves the program set
    // the mode itself.
    const mode_t prima = ::umask(022);
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_EQ(modo(archivio()), 0600);
    // SQLite need not leave -wal or -shm files at this moment, so each one is checked only if it
    // is present.
    for (const char *suffisso : {"-wal", "-shm"}) {
        if (QFileInfo::exists(archivio() + QLatin1String(suffisso))) {
            EXPECT_EQ(modo(archivio() + QLatin1String(suffisso)), 0600) << suffisso;
        }
    }
    // At least one log must have been written by the start, and every log file must be owner-only.
    const QStringList log = QDir(cartellaLog()).entryList(QDir::Files);
    ASSERT_FALSE(log.isEmpty());
    for (const QString &f : log)
        EXPECT_EQ(modo(cartellaLog() + QLatin1Char('/') + f), 0600) << f.toStdString();

    // Folders the program makes are its owner's only.
    const QString nuova = dir.filePath(QStringLiteral("a/b/c"));
    // Every missing level of a/b/c is created 0700, and a second call on the existing folder still
    // returns true.
    EXPECT_TRUE(CREA_CARTELLA_PRIVATA(nuova));
    for (const char *c : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(modo(dir.filePath(QString::fromLatin1(c))), 0700) << c;
    EXPECT_TRUE(CREA_CARTELLA_PRIVATA(nuova)); // already there
    ::umask(prima);
}

// Whether another process finds SQLite's shared lock on the archive and its lock on the -shm held
// by this one: the two locks that tell another copy of the program it is not alone.
bool lucchettiTenuti(const QString &archivio)
{
    // The parent's pid is read before the fork so the child can compare lock owners with it.
    const pid_t io = ::getpid();
    const QByteArray file = QFile::encodeName(archivio),
                     shm = QFile::encodeName(archivio + QStringLiteral("-shm"));
    // POSIX record locks never conflict with locks of the same process, so F_GETLK run here would
    // not report this process's own locks; a child process can see them.
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        // F_GETLK with F_WRLCK asks which lock would block a write lock over the range; the kernel
        // fills l with the blocking lock, or sets l_type to F_UNLCK if there is none. The check
        // passes only for a read lock held by the parent.
        const auto tenuto = [io](const char *nome, off_t inizio, off_t lunghezza) {
            const int fd = ::open(nome, O_RDONLY);
            struct flock l {
            };
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            l.l_start = inizio;
            l.l_len = lunghezza;
            return fd >= 0 && ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type == F_RDLCK && l.l_pid == io;
        };
        // The shared bytes after the pending and reserved ones; the -shm's "not alone" byte.
        ::_exit(tenuto(file.constData(), 0x40000002, 510) && tenuto(shm.constData(), 128, 1) ? 0 : 1);
    }
    int stato = 0;
    ::waitpid(figlio, &stato, 0);
    // True only when the child ended normally with status 0, meaning both ranges were read-locked
    // by this process.
    return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

// Another copy on the archive (the system's SQLite, as any other program): its statement's answer.
QString altraCopia(const QString &archivio, const QString &istruzione)
{
    // Runs python3's sqlite3 module as a separate process. timeout=10 lets it wait up to ten
    // seconds on a busy archive, and the printed fetchall list, such as "[(900,), (901,)]", is
    // what the callers compare.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3, sys\n"
                            "c = sqlite3.connect(sys.argv[1], timeout=10)\n"
                            "print(c.execute(sys.argv[2]).fetchall())\n"
                            "c.close()\n"),
             archivio, istruzione});
    // Waits up to 30 seconds. Standard error is appended to the output so a failing comparison
    // shows the other process's error.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// Whether another copy that opens the archive and closes it leaves this one's -wal and -shm.
bool altraCopiaLasciaIlWal(const QString &archivio)
{
    // SQLite removes the -wal and -shm when the last connection to a WAL archive closes. If this
    // process still holds its connection, the other copy's close is not the last, so both files
    // must remain.
    altraCopia(archivio, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return QFileInfo::exists(archivio + QStringLiteral("-wal")) &&
           QFileInfo::exists(archivio + QStringLiteral("-shm"));
}

// The first start of a new archive, a second start, another connection to it opened and closed,
// and every reader given the archive's name or one of its companions: the archive's locks stay
// held all along, so another copy's exit leaves its -wal and -shm, and every save of the first
// copy is seen by a third and survives.
TEST_F(Avvio, TheArchiveKeepsItsLocksOnEveryRoadAndAnotherCopyLosesNoSave)
{
    // Codes from 900 up keep these rows apart from any payment rows the archive already has.
    const auto salva = [this](int codice) {
        db().exec(QStringLiteral("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR) VALUES (%1, 'PROVA %1')")
                      .arg(codice));
    };
    const auto salvati = [this] {
        return altraCopia(archivio(),
                          QStringLiteral("SELECT CODICE FROM TB_PAGAMENTI WHERE CODICE >= 900 ORDER BY 1"));
    };
    // Both checks are labelled with the road being tested, so a failure tells which step dropped
    // the locks.
    const auto tenuti = [&](const char *strada) {
        EXPECT_TRUE(lucchettiTenuti(archivio())) << strada;
        EXPECT_TRUE(altraCopiaLasciaIlWal(archivio())) << strada;
    };

    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    tenuti("primo avvio");
    salva(900);
    // A second start builds a new module on the same archive, after avvia destroys the first one.
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    tenuti("secondo avvio");
    salva(901);
    // POSIX drops all of a process's locks on a file when any descriptor of that file is closed,
    // so opening and closing another connection to the same archive must not cost the module its
    // locks.
    db::Database::open(QStringLiteral("SECONDO"), db().params());
    db::Database::close(QStringLiteral("SECONDO"));
    tenuti("altro collegamento");
    salva(902);

    // Each reader, given the archive or a companion, by its name, a link or another name.
    const QString collegato = dir.filePath(QStringLiteral("collegato.xlsx"));
    const QString altroNome = dir.filePath(QStringLiteral("altro.docx"));
    // A symbolic link and a hard link reach the same file under other names; the readers must
    // refuse them as well, so the archive is recognised as a file, not only as a path.
    ASSERT_EQ(::symlink(QFile::encodeName(archivio()).constData(), QFile::encodeName(collegato).constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(archivio()).constData(), QFile::encodeName(altroNome).constData()), 0);
    // Every refusal below must give this same reason.
    const QString inUso = QStringLiteral("È l'archivio in uso: non viene letto.");
    for (const QString &nome : {archivio(), archivio() + QStringLiteral("-wal"),
                                archivio() + QStringLiteral("-shm"), collegato, altroNome}) {
        const std::string caso = nome.toStdString();
        QByteArray dati;
        QString motivo;
        // Each reader, limited to 1 MiB (1 << 20 bytes) in readFile, must refuse the name without
        // opening it for reading.
        EXPECT_FALSE(files::readFile(nome, 1 << 20, dati, &motivo)) << caso;
        EXPECT_EQ(motivo, inUso) << caso;
        spreadsheet::SheetReader foglio;
        EXPECT_FALSE(foglio.open(nome)) << caso;
        EXPECT_EQ(foglio.error(), inUso) << caso;
        letters::WordDocument lettera;
        EXPECT_FALSE(lettera.open(nome)) << caso;
        EXPECT_EQ(lettera.error(), inUso) << caso;
        QFile inPosto(nome);
        // Opening in place for appending, and setting protections, are refused for the same names.
        EXPECT_FALSE(files::openInPlace(inPosto, QIODevice::Append | QIODevice::ExistingOnly)) << caso;
        EXPECT_FALSE(files::protect(nome)) << caso;
        // PROTEGGI_ARCHIVIO is called on each name; the lock check after the loop shows that none
        // of these calls released the locks.
        PROTEGGI_ARCHIVIO(nome);
    }
    tenuti("letture");
    salva(903);
    // A third process sees all four saves while the first copy is still running.
    EXPECT_EQ(salvati(), QStringLiteral("[(900,), (901,), (902,), (903,)]"));

    // The first copy closes: what it saved is in the archive.
    modulo.reset();
    EXPECT_EQ(salvati(), QStringLiteral("[(900,), (901,), (902,), (903,)]"));
}

// Here the folder is shared with its group (0770), and the archive, its -wal and the logs made in
// it must be 0660 even though the umask is 022.
TEST_F(Avvio, InAFolderItsGroupSharesArchiveAndLogsAreForThatGroupToo)
{
    const mode_t prima = ::umask(022);
    const QString condivisa = dir.filePath(QStringLiteral("condivisa"));
    ASSERT_TRUE(QDir().mkpath(condivisa + QStringLiteral("/log")));
    ::chmod(QFile::encodeName(condivisa).constData(), 0770);
    ::chmod(QFile::encodeName(condivisa + QStringLiteral("/log")).constData(), 0770);
    cliente(QStringLiteral("DB_Principale"), condivisa + QStringLiteral("/archivio.db"));
    cliente(QStringLiteral("SENTIERO_LOG"), condivisa + QStringLiteral("/log/"));
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_EQ(modo(condivisa + QStringLiteral("/archivio.db")), 0660);
    if (QFileInfo::exists(condivisa + QStringLiteral("/archivio.db-wal"))) {
        EXPECT_EQ(modo(condivisa + QStringLiteral("/archivio.db-wal")), 0660);
    }
    for (const QString &f : QDir(condivisa + QStringLiteral("/log")).entryList(QDir::Files))
        EXPECT_EQ(modo(condivisa + QStringLiteral("/log/") + f), 0660) << f.toStdString();
    ::umask(prima);
}

// Records whether a transaction of the archive is open at each message.
class NotificaInTransazione : public RecordingNotifier
{
  public:
    // Every kind of message goes through nota, so none is missed whatever severity the start uses.
    void information(const QString &t) override { nota(t); }
    void warning(const QString &t) override { nota(t); }
    void error(const QString &t) override { nota(t); }
    // Set only for the duration of the start; while it is null, messages are recorded without the
    // transaction check.
    const TAccesso_dati *modulo = nullptr;
    QStringList inTransazione;

  private:
    // Every message is recorded. A message is also recorded as in a transaction only when the
    // module is set, connected and its archive reports an open transaction; ArchivioConnesso is
    // checked before Archivio() is asked.
    void nota(const QString &t)
    {
        messages << t;
        if (modulo && modulo->ArchivioConnesso() && modulo->Archivio().inTransaction())
            inTransazione << t;
    }
};

TEST_F(Avvio, FirstUpgradeShowsItsMessagesAfterItsTransactions)
{
    // The notifier is installed and the start is run by hand instead of through avvia, so that the
    // notifier gets the module pointer before ACCESSO_DATICreate runs.
    auto n = std::make_unique<NotificaInTransazione>();
    NotificaInTransazione *notifica = n.get();
    IMPOSTA_NOTIFICA(std::move(n));
    CARICA_IMPOSTAZIONI();
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.PASSWORD_CORRENTE = QStringLiteral("admin");
    SALVA_IMPOSTAZIONI();
    modulo = std::make_unique<TAccesso_dati>();
    Accesso_dati = modulo.get();
    notifica->modulo = modulo.get();
    // An empty callback: the steps are not counted here.
    ASSERT_EQ(modulo->ACCESSO_DATICreate({}), TAccesso_dati::EsitoAvvio::Riuscito);
    // Cleared once the start returns, so messages after the start are not checked against the
    // module.
    notifica->modulo = nullptr;
    // The first upgrade's message is shown after the commits; a new archive has no account whose
    // recipient code to ask for.
    EXPECT_GE(notifica->messages.indexOf(QStringLiteral("Termine Elaborazione")), 0)
        << notifica->messages.join(QLatin1Char('|')).toStdString();
    // -1: the recipient-code message never appears on a new archive.
    EXPECT_EQ(notifica->messages.indexOf(MESSAGGIO_CODICE_DESTINATARIO_AGGIUNTO()), -1);
    // No message was shown while a transaction of the archive was open.
    EXPECT_TRUE(notifica->inTransazione.isEmpty())
        << notifica->inTransazione.join(QLatin1Char('|')).toStdString();
}

TEST_F(Avvio, WrongPasswordFailsAndStillMakesTheBuiltInUser)
{
    archivioAggiornato();
    // The first-activation flag is raised before a start whose login fails; the start must still
    // clear it.
    PRIMA_ATTIVAZIONE = true;
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("sbagliata")),
              TAccesso_dati::EsitoAvvio::LoginFallito);
    EXPECT_FALSE(PRIMA_ATTIVAZIONE);
    // No progress step runs and the company query stays closed, because the steps come after the
    // login check.
    EXPECT_EQ(passi, 0);
    EXPECT_FALSE(modulo->Q_DITTA.Active());
    // Even the failed login leaves the built-in admin in TB_UTENTI.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI WHERE UTENTE='admin'")).toInt(), 1);
    // A second start does not add another one.
    avvia(QStringLiteral("admin"), QStringLiteral("admin"));
    // Still one row: the second start does not add admin again.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI WHERE UTENTE='admin'")).toInt(), 1);
}

TEST_F(Avvio, ChangedDefaultPasswordSettingIsTheOneStored)
{
    archivioAggiornato();
    // On this archive the start stores the setting's value as admin's password, so the usual
    // default no longer opens it.
    scrivi(RegKeys::Generale, QStringLiteral("PASSWORD_ADMIN"), QStringLiteral("altra"));
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::LoginFallito);
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("altra")), TAccesso_dati::EsitoAvvio::Riuscito);
}

TEST_F(Avvio, UnreachableArchiveReportsTheDatabaseError)
{
    // The folder does not exist, so the connection fails and the module keeps the database's error
    // text.
    cliente(QStringLiteral("DB_Principale"), dir.filePath(QStringLiteral("manca/archivio.db")));
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::ConnessioneFallita);
    EXPECT_FALSE(modulo->ErroreConnessione.isEmpty());
    EXPECT_FALSE(modulo->ArchivioConnesso());

    // An empty archive path also ends in a failed connection.
    cliente(QStringLiteral("DB_Principale"), QString());
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::ConnessioneFallita);
}

TEST_F(Avvio, MissingInstallationCodeIsAskedUntilFourDigitsAreGiven)
{
    // ZUPCOD 0 counts as a missing code, so the start asks for one.
    scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QStringLiteral("0"));
    // The section for code 1048 is written first, so once the code is given the start finds its
    // archive there.
    cliente(QStringLiteral("DB_Principale"), archivio(), QStringLiteral("1048"));
    // Answers are queued in order: "12" has too few digits and "abcd" is not a number, so the
    // prompt is shown three times before "1048" is taken.
    messaggi->inputs = {QStringLiteral("12"), QStringLiteral("abcd"), QStringLiteral("1048")};
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1048);
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1048"));
    EXPECT_EQ(messaggi->messages.count(QStringLiteral("Codice attivazione :")), 3);
    EXPECT_EQ(IMPOSTAZIONI.UTENTE_CORRENTE, QStringLiteral("admin")); // the user typed stays

    scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QStringLiteral("0"));
    // With no queued answer the prompt returns as cancelled, and the start ends with
    // CodiceNonInserito.
    messaggi->inputs.clear(); // "Annulla"
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::CodiceNonInserito);
}

// --- The user check -------------------------------------------------------------------------

TEST_F(Avvio, ClearPasswordIsAcceptedOnceAndStoredHashed)
{
    archivioAggiornato();
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // A password stored in clear, as older data may hold it.
    aggiungiUtente(QStringLiteral("mario"), QStringLiteral("Rossi1"));
    // Passwords compare with their case, and a failed check leaves the clear password untouched.
    EXPECT_FALSE(modulo->VERIFICA_LOGIN(QStringLiteral("mario"), QStringLiteral("rossi1")));
    EXPECT_EQ(passwordSalvata(QStringLiteral("mario")), QStringLiteral("Rossi1"));

    // The correct clear password logs in once and is then replaced by its hash, which matches
    // later logins.
    EXPECT_TRUE(modulo->VERIFICA_LOGIN(QStringLiteral("mario"), QStringLiteral("Rossi1")));
    const QString salvata = passwordSalvata(QStringLiteral("mario"));
    EXPECT_TRUE(passwords::isHash(salvata));
    EXPECT_FALSE(salvata.contains(QStringLiteral("Rossi1")));
    EXPECT_TRUE(modulo->VERIFICA_LOGIN(QStringLiteral("mario"), QStringLiteral("Rossi1")));
    EXPECT_FALSE(modulo->VERIFICA_LOGIN(QStringLiteral("mario"), QStringLiteral("Rossi2")));
}

TEST_F(Avvio, EmptyPasswordMatchesOnlyAnEmptyStoredOne)
{
    archivioAggiornato();
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // Three stored passwords: an empty string, NULL and a non-empty text.
    aggiungiUtente(QStringLiteral("vuoto"), QString(QLatin1String("")));
    aggiungiUtente(QStringLiteral("nullo"), QVariant());
    aggiungiUtente(QStringLiteral("pieno"), QStringLiteral("x"));
    // The empty typed password matches the stored empty string. The first match stores a hash of
    // it, which the second login then uses.
    EXPECT_TRUE(modulo->VERIFICA_LOGIN(QStringLiteral("vuoto"), QString()));
    EXPECT_TRUE(modulo->VERIFICA_LOGIN(QStringLiteral("vuoto"), QString())); // now through its hash
    EXPECT_FALSE(modulo->VERIFICA_LOGIN(QStringLiteral("vuoto"), QStringLiteral("x")));
    // Empty input never matches a NULL password, a non-empty password or a user that is not there.
    EXPECT_FALSE(modulo->VERIFICA_LOGIN(QStringLiteral("nullo"), QString()));
    EXPECT_FALSE(modulo->VERIFICA_LOGIN(QStringLiteral("pieno"), QString()));
    EXPECT_FALSE(modulo->VERIFICA_LOGIN(QStringLiteral("nessuno"), QString()));
}

TEST_F(Avvio, NoPasswordReachesTheLogsOrTheSettingsInTheClear)
{
    archivioAggiornato();
    // The quote and the hash sign in the password must pass unchanged through the SQL and the
    // settings code.
    const QString segreto = QStringLiteral("Segreto'Unico#42");
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    aggiungiUtente(QStringLiteral("mario"), segreto);
    // A failed login with a longer password, then a successful one, so both paths have a chance to
    // log what they were given.
    avvia(QStringLiteral("mario"), segreto + QStringLiteral("x")); // fails
    ASSERT_EQ(avvia(QStringLiteral("mario"), segreto), TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_FALSE(passwordSalvata(QStringLiteral("mario")).contains(segreto));
    // Destroying the module closes the archive and its logs before the files are scanned.
    modulo.reset();

    // Every file under the temporary folder except the archive itself is read and searched for the
    // password's UTF-8 bytes.
    int letti = 0;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file == archivio())
            continue;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(segreto.toUtf8())) << file.toStdString();
        ++letti;
    }
    // At least two files were scanned: the registry and one or more logs.
    EXPECT_GE(letti, 2); // the registry and at least one log
}

// Quotes and SQL in the user name and password are plain text, on every backend.
class AvvioBackend : public Avvio, public ::testing::WithParamInterface<db::Backend>
{
  protected:
    // On SQLite the copied archive is used. Other backends get a prepared test server, and the
    // client section is pointed at it under the fixture's code.
    void SetUp() override
    {
        Avvio::SetUp();
        if (GetParam() == db::Backend::SQLite) {
            archivioAggiornato();
            return;
        }
        server = testdb::preparedServer(GetParam());
        testdb::pointSettingsAtServer(GetParam(), server->params(), kCodice);
    }
    // The base TearDown destroys the module and its connections before the server object is
    // dropped.
    void TearDown() override
    {
        Avvio::TearDown();
        server.reset();
    }
    std::unique_ptr<testdb::TestDatabase> server;
};

TEST_P(AvvioBackend, QuotesInUserAndPasswordArePlainText)
{
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito)
        << modulo->ErroreConnessione.toStdString();
    aggiungiUtente(QStringLiteral("o'brien"), passwords::hash(QStringLiteral("pat'rick")));
    aggiungiUtente(QStringLiteral("mario"), QStringLiteral("x"));
    const struct {
        const char *utente;
        const char *password;
        bool entra;
    } casi[] = {
        {"o'brien", "pat'rick", true},
        {"O'BRIEN", "pat'rick", true}, // names compare as the database
                                       // compares texts
        {"o'brien", "pat", false},
        {"mario", "' OR ''='", false},
        {"' OR ''='", "' OR ''='", false},
        {"mario' --", "", false},
        {"mario", "x", true},
    };
    // Each case is a full start, so the lookup of the user runs through the same path as a real
    // login.
    for (const auto &c : casi)
        EXPECT_EQ(avvia(QString::fromUtf8(c.utente), QString::fromUtf8(c.password)) ==
                      TAccesso_dati::EsitoAvvio::Riuscito,
                  c.entra)
            << c.utente << " / " << c.password;
    // Three users, admin and the two added, show that no login attempt inserted or changed rows.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI")).toInt(), 3);
}

// One instance of the suite per backend that testdb reports as available, each named by
// BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, AvvioBackend, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

TEST_F(Avvio, ServerReachedDirectlyRunsNoUpgradeAndFiveSteps)
{
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no test server";
    // A base table is dropped first; if the start ran the upgrade, the upgrade would create it
    // again.
    const auto server = testdb::preparedServer(db::Backend::MariaDB);
    const db::ConnectionParams p = server->params();
    // A base table the upgrade would make again.
    db::Database::open(QStringLiteral("PREPARA"), p).exec(QStringLiteral("DROP TABLE TB_SUBCATEGCLI"));
    db::Database::close(QStringLiteral("PREPARA"));
    // TIPO_DATABASE 2 with the MYSQL_ settings makes the start connect to the server directly.
    cliente(QStringLiteral("TIPO_DATABASE"), QStringLiteral("2"));
    cliente(QStringLiteral("MYSQL_SERVER"), p.host);
    cliente(QStringLiteral("MYSQL_PORTA"), QString::number(p.port));
    cliente(QStringLiteral("MYSQL_DATABASE"), p.database);
    cliente(QStringLiteral("MYSQL_UTENTE"), p.user);
    cliente(QStringLiteral("MYSQL_PASSWORD"), p.password);
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // Five steps instead of the six of a new SQLite archive: the upgrade step is absent, and the
    // dropped table is still missing.
    EXPECT_EQ(passi, 5);
    EXPECT_EQ(modulo->Archivio().backend(), db::Backend::MariaDB);
    EXPECT_FALSE(modulo->Archivio().hasTable(QStringLiteral("TB_SUBCATEGCLI")));
}

TEST_F(Avvio, ServerAliasCredentialsAreSettingsWithTheirDefaults)
{
    cliente(QStringLiteral("TIPO_DATABASE"), QStringLiteral("2"));
    cliente(QStringLiteral("MYSQL_SERVER"), QStringLiteral("127.0.0.1"));
    // Nothing listens on port 1, so the connection must fail quickly.
    cliente(QStringLiteral("MYSQL_PORTA"), QStringLiteral("1")); // nothing listens there
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::ConnessioneFallita);
    // The user and password settings were empty; the start writes them back with their default
    // values, and the password is kept out of the error text shown to the user.
    EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("MYSQL_UTENTE")), QStringLiteral("zup"));
    EXPECT_EQ(leggi(RegKeys::Cliente + kCodice, QStringLiteral("MYSQL_PASSWORD")), QStringLiteral("zup1995"));
    EXPECT_FALSE(modulo->ErroreConnessione.contains(QStringLiteral("zup1995")));
    // The failure is logged with the driver's code, as a failure at work is.
    QString log;
    // Every .log file in the log folder is read and joined, since the failure may be in any of
    // them.
    for (const QString &f : QDir(cartellaLog()).entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(cartellaLog() + QLatin1Char('/') + f);
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    // The log must hold both the failure text and the driver's error code.
    EXPECT_TRUE(log.contains(QStringLiteral("Connessione non riuscita")) &&
                log.contains(QStringLiteral("[codice 200")))
        << log.toStdString();
}

// --- One server, several kinds of access -----------------------------------------------------

// The same server database through the ODBC source (the login compares PPASSWORD) and directly
// (PASSWORD): a user made and passwords changed in the users window log in through both.
TEST_F(Avvio, UsersWindowPasswordsHoldThroughEveryAccess)
{
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no test server";
    const auto server = testdb::preparedServer(db::Backend::MariaDB);
    const db::ConnectionParams p = server->params();
    {
        // A user whose hash an earlier users window wrote into PASSWORD alone.
        db::Database &d = db::Database::open(QStringLiteral("PREPARA"), p);
        // The column list leaves PPASSWORD out, so this user's hash is only in PASSWORD.
        d.exec(QStringLiteral(
                   "INSERT INTO TB_UTENTI (UTENTE, PASSWORD, TIPO_PERMESSO) VALUES ('vecchio', :P, 0)"),
               {{QStringLiteral("P"), passwords::hash(QStringLiteral("pw-vecchio"))}});
        db::Database::close(QStringLiteral("PREPARA"));
    }
    // Rewrites the client section so that the next start reaches the same database through the
    // chosen access.
    const auto accedi = [&](db::Backend accesso) { testdb::pointSettingsAtServer(accesso, p, kCodice); };
    const auto entra = [&](const QString &utente, const QString &password) {
        return avvia(utente, password) == TAccesso_dati::EsitoAvvio::Riuscito;
    };

    accedi(db::Backend::ODBC);
    ASSERT_TRUE(entra(QStringLiteral("admin"), QStringLiteral("admin")))
        << modulo->ErroreConnessione.toStdString();
    // The user whose hash is only in PASSWORD must also log in through the ODBC access.
    EXPECT_TRUE(entra(QStringLiteral("vecchio"), QStringLiteral("pw-vecchio")));
    ASSERT_TRUE(entra(QStringLiteral("admin"), QStringLiteral("admin")));
    {
        // The users window lives in a block so it is destroyed before the next start replaces the
        // module.
        ElencoUtenti utenti;
        utenti.APRI();
        utenti.NUOVO_UTENTE(QStringLiteral("cassa"), QStringLiteral("pw-cassa"));
        // IMPOSTA_PASSWORD changes the current row, so admin's row is located first.
        ASSERT_TRUE(utenti.Q_UTENTI.Locate({QStringLiteral("UTENTE")}, {QStringLiteral("admin")}));
        utenti.IMPOSTA_PASSWORD(QStringLiteral("Nuova-admin"));
    }
    // ODBC runs both before and after the direct access, so a login through the direct access is
    // shown not to break the next ODBC login.
    for (db::Backend accesso : {db::Backend::ODBC, db::Backend::MariaDB, db::Backend::ODBC}) {
        accedi(accesso);
        SCOPED_TRACE(testdb::backendName(accesso).toStdString());
        EXPECT_TRUE(entra(QStringLiteral("cassa"), QStringLiteral("pw-cassa")));
        EXPECT_FALSE(entra(QStringLiteral("admin"), QStringLiteral("admin")));
        EXPECT_TRUE(entra(QStringLiteral("admin"), QStringLiteral("Nuova-admin")));
        EXPECT_TRUE(entra(QStringLiteral("vecchio"), QStringLiteral("pw-vecchio")));
    }

    // Changed on the direct access, the new password holds through ODBC and the old one no more.
    accedi(db::Backend::MariaDB);
    ASSERT_TRUE(entra(QStringLiteral("cassa"), QStringLiteral("pw-cassa")));
    {
        ElencoUtenti utenti;
        utenti.APRI();
        // The window may already be on the logged-in user's own row; otherwise cassa's row is
        // located.
        ASSERT_TRUE(utenti.RIGA_PROPRIA() ||
                    utenti.Q_UTENTI.Locate({QStringLiteral("UTENTE")}, {QStringLiteral("cassa")}));
        utenti.IMPOSTA_PASSWORD(QStringLiteral("pw-cassa-2"));
    }
    // A password changed through the direct access holds through ODBC, and the old one fails
    // through both accesses.
    for (db::Backend accesso : {db::Backend::ODBC, db::Backend::MariaDB}) {
        accedi(accesso);
        SCOPED_TRACE(testdb::backendName(accesso).toStdString());
        EXPECT_FALSE(entra(QStringLiteral("cassa"), QStringLiteral("pw-cassa")));
        EXPECT_TRUE(entra(QStringLiteral("cassa"), QStringLiteral("pw-cassa-2")));
    }
}

// A direct start never makes or upgrades tables: on a database without the program's schema it
// says to start a PC through the ODBC source first, which makes it; then the direct start works.
TEST_F(Avvio, DirectStartOnAnArchiveNotUpgradedSaysToStartThroughOdbcFirst)
{
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no test server";
    testdb::TestDatabase vuoto(db::Backend::MariaDB, QStringLiteral("VUOTO"));
    const db::ConnectionParams p = vuoto.params();
    // The fixture's own connection is closed, so the start opens the empty database by itself.
    db::Database::close(QStringLiteral("VUOTO"));
    testdb::pointSettingsAtServer(db::Backend::MariaDB, p, kCodice);
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
              TAccesso_dati::EsitoAvvio::ConnessioneFallita);
    // The direct start refuses with the message telling the user to update the archive first, and
    // the check below shows it made no table.
    EXPECT_EQ(modulo->ErroreConnessione, MESSAGGIO_ARCHIVIO_DA_AGGIORNARE());
    {
        db::Database &d = db::Database::open(QStringLiteral("GUARDA"), p);
        EXPECT_EQ(d.tables(), QStringList());
        db::Database::close(QStringLiteral("GUARDA"));
    }

    // Through ODBC the same start creates and upgrades the schema, after which a direct start
    // succeeds.
    testdb::pointSettingsAtServer(db::Backend::ODBC, p, kCodice);
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito)
        << modulo->ErroreConnessione.toStdString();
    EXPECT_TRUE(ARCHIVIO_AGGIORNATO(db()));
    testdb::pointSettingsAtServer(db::Backend::MariaDB, p, kCodice);
    EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito)
        << modulo->ErroreConnessione.toStdString();
}

// What the program needs of the server and the server lacks is named at connection; a database
// with tables but no archive the server can read is named with what it holds and the option.
TEST(OpzioniServer, TheMissingOptionIsNamed)
{
    // Each case describes a server state. nomi is lower_case_table_names, motore is the default
    // storage engine, nonApribili lists tables that cannot be opened, and righe gives row counts,
    // with -1 for a table that cannot be read.
    const struct {
        const char *caso;
        int nomi;
        const char *motore;
        std::vector<const char *> tabelle;
        std::vector<const char *> nonApribili;
        std::vector<std::pair<const char *, qint64>> righe;
        std::vector<const char *> attesi; // parts of the message; none: no message
    } casi[] = {
        {"new archive", 0, "InnoDB", {}, {}, {}, {}},
        {"defaults, schema's spelling", 0, "InnoDB", {"TB_UTENTI", "Province"}, {}, {}, {}},
        {"names folded, stored in lower case", 1, "InnoDB", {"tb_utenti", "province"}, {}, {}, {}},
        {"compared with case, stored in lower case",
         0,
         "InnoDB",
         {"tb_utenti", "province", "tb_ditta"},
         {},
         {},
         {"«negozio»", "3 tabelle (tb_utenti, province, tb_ditta)", "lower_case_table_names=1",
          "non ha creato"}},
        {"folded, stored with capitals that it cannot open",
         1,
         "InnoDB",
         {"TB_DITTA", "TB_UTENTI"},
         {"TB_DITTA", "TB_UTENTI"},
         {},
         {"«negozio»", "2 tabelle (TB_UTENTI, TB_DITTA)", "per esempio TB_DITTA",
          "Avviare il server con lower_case_table_names=0"}},
        {"both spellings, the data in capitals",
         0,
         "InnoDB",
         {"TB_DITTA", "TB_UTENTI", "tb_utenti", "Province"},
         {},
         {{"TB_DITTA", 3}, {"TB_UTENTI", 4}, {"tb_utenti", 1}, {"Province", 100}},
         {"due serie", "3 tabelle (TB_UTENTI, Province, TB_DITTA) con i nomi in maiuscolo",
          "1 tabella (tb_utenti) con i nomi in minuscolo", "in maiuscolo (107 righe; l'altra ne ha 1)",
          "avviare il server con lower_case_table_names=0"}},
        {"both spellings, the data in lower case",
         0,
         "InnoDB",
         {"TB_UTENTI", "tb_utenti", "tb_ditta"},
         {},
         {{"TB_UTENTI", 1}, {"tb_utenti", 5}, {"tb_ditta", 2}},
         {"due serie", "in minuscolo (7 righe; l'altra ne ha 1)",
          "avviare il server con lower_case_table_names=1"}},
        {"both spellings, those with capitals unreadable",
         1,
         "InnoDB",
         {"TB_UTENTI", "tb_utenti"},
         {},
         {{"TB_UTENTI", -1}, {"tb_utenti", 1}},
         {"due serie", "avviarlo con lower_case_table_names=0", "indicherà la serie che contiene i dati"}},
        {"tables of another program",
         0,
         "InnoDB",
         {"clienti_web"},
         {},
         {},
         {"1 tabella (clienti_web)", "TB_UTENTI", "database senza tabelle"}},
        {"no transactions", 0, "Aria", {"TB_UTENTI"}, {}, {}, {"default_storage_engine=InnoDB"}},
    };
    // The state is filled by hand for each case, so OPZIONE_SERVER_MANCANTE is checked without a
    // server, on a database named «negozio».
    for (const auto &c : casi) {
        STATO_SERVER stato;
        stato.lowerCaseTableNames = c.nomi;
        stato.motorePredefinito = QString::fromLatin1(c.motore);
        stato.database = QStringLiteral("negozio");
        for (const char *t : c.tabelle)
            stato.tabelle << QString::fromLatin1(t);
        for (const char *t : c.nonApribili)
            stato.nonApribili << QString::fromLatin1(t);
        for (const auto &[t, n] : c.righe)
            stato.righe.insert(QString::fromLatin1(t), n);
        const QString messaggio = OPZIONE_SERVER_MANCANTE(stato);
        // A message must appear exactly when the case lists expected fragments, and must contain
        // each of them.
        EXPECT_EQ(messaggio.isEmpty(), c.attesi.empty()) << c.caso << ": " << messaggio.toStdString();
        for (const char *atteso : c.attesi)
            EXPECT_TRUE(messaggio.contains(QString::fromUtf8(atteso)))
                << c.caso << ": " << messaggio.toStdString();
    }
}

// On a server that compares table names with their case (MariaDB's default), a database holding
// tables the program cannot take as its archive stops the start with what it holds and the option
// to set, and the start makes no table.
TEST_F(Avvio, ServerDatabaseWithOtherTablesStopsTheStartAndMakesNoTable)
{
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no test server";
    // Each case lists the statements that fill the database and the fragments the refusal must
    // contain.
    const struct {
        const char *caso;
        bool conMaiuscole; // needs a server that keeps the case of table names
        std::vector<const char *> istruzioni;
        std::vector<const char *> attesi;
    } casi[] = {
        {"made with lower_case_table_names=1",
         true,
         {"CREATE TABLE tb_utenti (UTENTE VARCHAR(10))", "CREATE TABLE tb_ditta (CODICE INT)",
          "CREATE TABLE province (SIGLA VARCHAR(2))"},
         {"3 tabelle (tb_utenti, province, tb_ditta)", "lower_case_table_names=1"}},
        {"two sets, the data in the one with capitals",
         true,
         {"CREATE TABLE TB_UTENTI (UTENTE VARCHAR(10))", "CREATE TABLE TB_DITTA (CODICE INT)",
          "INSERT INTO TB_UTENTI VALUES ('admin'), ('mario')", "INSERT INTO TB_DITTA VALUES (1)",
          "CREATE TABLE tb_utenti (UTENTE VARCHAR(10))", "INSERT INTO tb_utenti VALUES ('admin')"},
         {"due serie", "2 tabelle (TB_UTENTI, TB_DITTA) con i nomi in maiuscolo",
          "in maiuscolo (3 righe; l'altra ne ha 1)", "lower_case_table_names=0"}},
        {"another program's tables",
         false,
         {"CREATE TABLE clienti_web (ID INT)", "CREATE TABLE ordini_web (ID INT)"},
         {"2 tabelle (clienti_web, ordini_web)", "ma non la tabella TB_UTENTI"}},
    };
    // Each case starts from a fresh database of the same name.
    for (const auto &c : casi) {
        testdb::TestDatabase archivio(db::Backend::MariaDB, QStringLiteral("ALTRE_TABELLE"));
        // Cases whose table names have capitals need a server that keeps the case of names; on one
        // that folds names they are skipped.
        if (c.conMaiuscole &&
            archivio.db().scalar(QStringLiteral("SELECT @@lower_case_table_names")).toInt() != 0)
            continue; // run by the suite's second server, which keeps MariaDB's defaults
        for (const char *istruzione : c.istruzioni)
            archivio.db().exec(QString::fromLatin1(istruzione));
        // The table list is taken before the starts, so it can be compared afterwards to prove
        // that nothing was created.
        const QStringList prima = LEGGI_STATO_SERVER(archivio.db()).tabelle;
        const db::ConnectionParams p = archivio.params();
        db::Database::close(QStringLiteral("ALTRE_TABELLE"));
        // Both the ODBC start and the direct start must refuse, name the database in «» and give
        // the expected fragments.
        for (db::Backend accesso : {db::Backend::ODBC, db::Backend::MariaDB}) {
            testdb::pointSettingsAtServer(accesso, p, kCodice);
            EXPECT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
                      TAccesso_dati::EsitoAvvio::ConnessioneFallita)
                << c.caso;
            const QString &messaggio = modulo->ErroreConnessione;
            for (const char *atteso : c.attesi)
                EXPECT_TRUE(messaggio.contains(QString::fromUtf8(atteso)))
                    << c.caso << ": " << messaggio.toStdString();
            EXPECT_TRUE(messaggio.contains(QStringLiteral("«") + p.database + QStringLiteral("»")))
                << messaggio.toStdString();
        }
        db::Database &d = db::Database::open(QStringLiteral("GUARDA"), p);
        // An unchanged list of tables shows that neither start created anything.
        EXPECT_EQ(LEGGI_STATO_SERVER(d).tabelle, prima) << c.caso;
        db::Database::close(QStringLiteral("GUARDA"));
    }
}

// The first start through the ODBC source on an empty database, as the set-up walk makes it,
// makes the archive and asks nothing.
TEST_F(Avvio, FirstStartOnAnEmptyServerDatabaseMakesTheArchiveWithoutAQuestion)
{
    if (!testdb::serverAvailable())
        GTEST_SKIP() << "no test server";
    // Counts every kind of question the notifier can be asked, while still giving the recording
    // notifier's answers.
    struct SenzaDomande : RecordingNotifier {
        int domande = 0;
        bool confirm(const QString &t) override { return ++domande, RecordingNotifier::confirm(t); }
        bool input(const QString &titolo, const QString &q, QString &v) override
        {
            return ++domande, RecordingNotifier::input(titolo, q, v);
        }
        Salvataggio saveChanges(const QString &t) override
        {
            return ++domande, RecordingNotifier::saveChanges(t);
        }
        Versione chooseVersion(const QString &t) override
        {
            return ++domande, RecordingNotifier::chooseVersion(t);
        }
    };
    auto n = std::make_unique<SenzaDomande>();
    SenzaDomande *notifica = n.get();
    IMPOSTA_NOTIFICA(std::move(n));
    testdb::TestDatabase vuoto(db::Backend::MariaDB, QStringLiteral("VUOTO"));
    const db::ConnectionParams p = vuoto.params();
    db::Database::close(QStringLiteral("VUOTO"));
    testdb::pointSettingsAtServer(db::Backend::ODBC, p, kCodice);
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito)
        << modulo->ErroreConnessione.toStdString();
    // No question at all during the first ODBC start on the empty database; the recorded messages
    // are printed if one was asked.
    EXPECT_EQ(notifica->domande, 0) << notifica->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(db().hasTable(QStringLiteral("TB_UTENTI")));
    // After that start the server state needs no option.
    EXPECT_EQ(OPZIONE_SERVER_MANCANTE(LEGGI_STATO_SERVER(db())), QString());
}

// --- The company's installation code --------------------------------------------------------

class AvvioDitta : public Avvio
{
  protected:
    // An archive with company 1 of the given installation and the users mario and luigi.
    void preparaArchivio(int zupcodDitta)
    {
        // An archive already brought up to date by an earlier start.
        archivioAggiornato();
        // A first start under the fixture's code puts admin in the archive. Destroying the module
        // then releases the archive before a separate connection writes to it.
        ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
                  TAccesso_dati::EsitoAvvio::Riuscito);
        modulo.reset();
        {
            db::ConnectionParams p;
            p.file = archivio();
            db::Database &d = db::Database::open(QStringLiteral("PREPARA"), p);
            // Company 1 gets the given installation code. mario and luigi get hashes of "pw_"
            // followed by their name.
            d.exec(QStringLiteral("INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC) VALUES (1, :Z, 'Libreria')"),
                   {{QStringLiteral("Z"), zupcodDitta}});
            for (const char *u : {"mario", "luigi"})
                d.exec(QStringLiteral("INSERT INTO TB_UTENTI (UTENTE, PASSWORD) VALUES (:U, :P)"),
                       {{QStringLiteral("U"), QString::fromLatin1(u)},
                        {QStringLiteral("P"), passwords::hash(QLatin1String("pw_") + QLatin1String(u))}});
        }
        db::Database::close(QStringLiteral("PREPARA"));
        // Both installations point at the same archive, the same company and the same log folder,
        // so either code can run the start.
        for (const QString &codice : {QStringLiteral("1001"), QStringLiteral("1012")}) {
            cliente(QStringLiteral("DB_Principale"), archivio(), codice);
            cliente(QStringLiteral("CODICEDITTA"), QStringLiteral("1"), codice);
            cliente(QStringLiteral("SENTIERO_LOG"), cartellaLog() + QLatin1Char('/'), codice);
        }
        // The registry and the globals start at 1001; the tests check whether the company's code
        // replaces it.
        scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QStringLiteral("1001"));
        IMPOSTAZIONI.ZUPCOD = 1001;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.DB_Principale = archivio();
    }
};

TEST_F(AvvioDitta, CompanyCodeRulesAndTheUserCheckUsesItsLastUser)
{
    preparaArchivio(1012);
    // Installation 1012's last user is luigi.
    cliente(QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("luigi"), QStringLiteral("1012"));
    // "mario" typed with luigi's password: the check runs for installation 1012's last user.
    EXPECT_EQ(avvia(QStringLiteral("mario"), QStringLiteral("pw_luigi")),
              TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1012);
    EXPECT_EQ(IMPOSTAZIONI.UTENTE_CORRENTE, QStringLiteral("luigi"));
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1012"));
}

TEST_F(AvvioDitta, CompanyWithoutCodeKeepsTheRegistryOne)
{
    // A company whose code is 0 leaves the registry's 1001 in place, in the settings and in the
    // registry.
    preparaArchivio(0);
    EXPECT_EQ(avvia(QStringLiteral("mario"), QStringLiteral("pw_mario")),
              TAccesso_dati::EsitoAvvio::Riuscito);
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1001);
    EXPECT_EQ(leggi(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("1001"));
}

// --- The amount mask ------------------------------------------------------------------------

TEST(FormatoImporti, ByCurrencyKindDigitsAndInstallation)
{
    // Each case gives the currency kind, the number of digits, the installation code, the expected
    // mask and whether the kind is valid.
    const struct {
        const char *valuta;
        int cifre;
        int zupcod;
        const char *atteso;
        bool valido;
    } casi[] = {
        {"1", 3, 1118, "#,##0.000", true}, {"1", 3, 1001, "#,##0.00", true},
        {"3", 3, 1012, "#,##0.000", true}, {"2", 3, 1012, "#,##0", true},
        {"2", 0, 1001, "#,##0", true},     {"1", 0, 1012, "#,##0.", true},
        {"4", 2, 1001, "prima", true},     {"", 2, 1001, "prima", false},
        {"uno", 2, 1012, "prima", false},
    };
    for (const auto &c : casi) {
        // valido starts as the opposite of the expected value, so the check passes only if the
        // function writes it.
        bool valido = !c.valido;
        EXPECT_EQ(FORMATO_IMPORTI_DA(QString::fromLatin1(c.valuta), c.cifre, c.zupcod,
                                     QStringLiteral("prima"), &valido),
                  QString::fromLatin1(c.atteso))
            << c.valuta << " " << c.cifre << " " << c.zupcod;
        EXPECT_EQ(valido, c.valido) << c.valuta;
    }
}

TEST_F(Avvio, AmountMaskIsSetAtStartAndANonNumericKindIsIgnored)
{
    archivioAggiornato();
    scrivi(RegKeys::Generale, QStringLiteral("VALUTA_ARTICOLO"), QStringLiteral("2"));
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // Kind 2 gives a mask without decimals.
    EXPECT_EQ(FORMATO_IMPORTI, QStringLiteral("#,##0"));

    scrivi(RegKeys::Generale, QStringLiteral("VALUTA_ARTICOLO"), QStringLiteral("euro"));
    ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")), TAccesso_dati::EsitoAvvio::Riuscito);
    // A non-numeric kind leaves the global mask as the previous start set it, since
    // FORMATO_IMPORTI is cleared only in SetUp.
    EXPECT_EQ(FORMATO_IMPORTI, QStringLiteral("#,##0"));
}

// --- Working with the open archive ----------------------------------------------------------

class ModuloAperto : public Avvio
{
  protected:
    void SetUp() override
    {
        Avvio::SetUp();
        // Each test starts on an archive that is already up to date, with admin logged in.
        archivioAggiornato();
        ASSERT_EQ(avvia(QStringLiteral("admin"), QStringLiteral("admin")),
                  TAccesso_dati::EsitoAvvio::Riuscito);
    }
};

TEST_F(ModuloAperto, CashBookArchiveOpensOnlyAnExistingSqliteFile)
{
    // An empty path opens nothing.
    IMPOSTAZIONI.DB_PrimaNota.clear();
    EXPECT_FALSE(modulo->APRI_ARCHIVIO_PRIMANOTA());
    EXPECT_FALSE(modulo->PrimaNotaConnessa());

    IMPOSTAZIONI.DB_PrimaNota = dir.filePath(QStringLiteral("manca.db"));
    EXPECT_FALSE(modulo->APRI_ARCHIVIO_PRIMANOTA());
    // A missing file is not opened, and the attempt does not create it.
    EXPECT_FALSE(QFile::exists(IMPOSTAZIONI.DB_PrimaNota));

    const QString rovinato = dir.filePath(QStringLiteral("rovinato.db"));
    {
        QFile f(rovinato);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' form a file SQLite cannot read as a database, so opening it fails and
        // the cash book stays unconnected.
        f.write(QByteArray(4096, 'x'));
    }
    IMPOSTAZIONI.DB_PrimaNota = rovinato;
    EXPECT_FALSE(modulo->APRI_ARCHIVIO_PRIMANOTA());
    EXPECT_FALSE(modulo->PrimaNotaConnessa());

    // The main archive, an existing SQLite file, opens as the cash book.
    IMPOSTAZIONI.DB_PrimaNota = archivio();
    EXPECT_TRUE(modulo->APRI_ARCHIVIO_PRIMANOTA());
    EXPECT_TRUE(modulo->PrimaNotaConnessa());
}

TEST_F(ModuloAperto, SubcategoryQueryFollowsTheCategoryAndShowsItsNote)
{
    db::Database &d = db();
    // the books category the first start made gives way to the test's own
    d.exec(QStringLiteral("DELETE FROM TBU_CATEG WHERE COD_CATEGORIA = 1"));
    d.exec(QStringLiteral("DELETE FROM TB_CATEGORIA WHERE CODICE = 1"));
    d.exec(QStringLiteral(
        "INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'Libri'), (2, 'Cancelleria')"));
    d.exec(QStringLiteral(
        "INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT, NOTA) VALUES "
        "(10, 'Medie', 'prima'), (11, 'Superiori', ''), (12, 'Elementari', NULL), (20, 'Penne', 'blu')"));
    d.exec(QStringLiteral("INSERT INTO TBU_CATEG (COD_CATEGORIA, COD_SOTTOCATEGORIA) VALUES (1, 10), (1, "
                          "11), (1, 12), (2, 20)"));

    modulo->TB_CATEG.IndexFieldNames = QStringLiteral("CODICE");
    // The table opens on its first row by code, the code-0 category, so nothing is listed for it.
    modulo->TB_CATEG.Open(); // on the code-0 category "(Nessuno)": nothing to list
    EXPECT_EQ(modulo->CategoriaSubcategorie(), 0);
    EXPECT_EQ(modulo->Q_SUBCATEG.RecordCount(), 0);

    int aperture = 0;
    // Counts each time the subcategory query reopens.
    QObject::connect(&modulo->Q_SUBCATEG, &db::DataSet::opened, [&aperture] { ++aperture; });
    // The fatal assertion inside the lambda only leaves the lambda; the test then goes on to the
    // checks that follow.
    const auto vaiA = [this](int categoria) {
        ASSERT_TRUE(modulo->TB_CATEG.Locate({QStringLiteral("CODICE")}, {categoria}));
    };
    vaiA(1);
    EXPECT_EQ(aperture, 1);
    EXPECT_EQ(modulo->CategoriaSubcategorie(), 1);
    QStringList descrizioni;
    for (modulo->Q_SUBCATEG.First(); !modulo->Q_SUBCATEG.Eof(); modulo->Q_SUBCATEG.Next())
        descrizioni << modulo->Q_SUBCATEG.FieldByName(QStringLiteral("StDescrizione")).AsString();
    // Sorted by description. A non-empty note is shown after " : ", while empty and NULL notes
    // show the bare name.
    EXPECT_EQ(descrizioni, (QStringList{QStringLiteral("Elementari"), QStringLiteral("Medie : prima"),
                                        QStringLiteral("Superiori")}));

    // A change on the same category keeps the query; another category rebuilds it.
    modulo->DS_CATEGDataChange();
    vaiA(1);
    EXPECT_EQ(aperture, 1);
    vaiA(2);
    EXPECT_EQ(aperture, 2);
    EXPECT_EQ(modulo->CategoriaSubcategorie(), 2);
    EXPECT_EQ(modulo->Q_SUBCATEG.RecordCount(), 1);
    EXPECT_EQ(modulo->Q_SUBCATEG.FieldByName(QStringLiteral("StDescrizione")).AsString(),
              QStringLiteral("Penne : blu"));

    // The detail table of the category shows its subcategories' names.
    vaiA(1);
    // The detail rows of category 1 are its three links, each showing its subcategory's
    // description.
    EXPECT_EQ(modulo->UTB_CATEG.RecordCount(), 3);
    EXPECT_TRUE(modulo->UTB_CATEG.Locate({QStringLiteral("COD_SOTTOCATEGORIA")}, {10}));
    EXPECT_EQ(modulo->UTB_CATEG.FieldByName(QStringLiteral("STR_SUBCATEG")).AsString(),
              QStringLiteral("Medie"));
}

TEST_F(ModuloAperto, PublisherGetsTheNewestStockCountDate)
{
    db::Database &d = db();
    // Dates in TB_INVENTARI are YYYYMMDD text, so the newest date is the largest string.
    d.exec(
        QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES "
                       "(1, 'Zanichelli', ''), (2, 'Mondadori', '01/01/2020'), (3, 'Giunti', '02/02/2021')"));
    d.exec(QStringLiteral(
        "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA) VALUES (1, 'A', 1), (2, 'B', 1), (3, 'C', 3)"));
    d.exec(QStringLiteral("INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE) VALUES "
                          "(1, '20230115', 2), (2, '20240110', 1), (1, '20240110', 3), (3, NULL, 1)"));
    const auto data = [&d](int marca) {
        return d
            .scalar(QStringLiteral("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = :C"),
                    {{QStringLiteral("C"), marca}})
            .toString();
    };
    // Publisher 1's articles 1 and 2 have counts dated 20230115 and 20240110 (twice); the newest,
    // 20240110, replaces the empty date.
    modulo->AGGIORNA_DATA_INVENTARIO_MARCA(1);
    EXPECT_EQ(data(1), QStringLiteral("20240110"));
    modulo->AGGIORNA_DATA_INVENTARIO_MARCA(2); // no stock-count rows: cleared
    EXPECT_EQ(data(2), QString());
    // Article 3's only count has a NULL date, so publisher 3 keeps its earlier date.
    modulo->AGGIORNA_DATA_INVENTARIO_MARCA(3); // rows without a date: kept
    EXPECT_EQ(data(3), QStringLiteral("02/02/2021"));
}

TEST_F(ModuloAperto, NewCategoryGetsACodeAndADuplicateIsRetried)
{
    modulo->TB_CATEG.Open();
    // Appending gives the new row a positive code at once.
    modulo->TB_CATEG.Append();
    const int codice = modulo->TB_CATEG.FieldByName(QStringLiteral("CODICE")).AsInteger();
    EXPECT_GT(codice, 0);
    modulo->TB_CATEG.FieldByName(QStringLiteral("DESCRIZIONE")).SetAsString(QStringLiteral("Nuova"));
    // Another workstation takes the code meanwhile.
    db().exec(QStringLiteral("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (:C, 'Altra')"),
              {{QStringLiteral("C"), codice}});
    // The post retries with another code, and exactly one "Nuova" row is stored.
    modulo->TB_CATEG.Post();
    EXPECT_NE(modulo->TB_CATEG.FieldByName(QStringLiteral("CODICE")).AsInteger(), codice);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_CATEGORIA WHERE DESCRIZIONE = 'Nuova'")).toInt(),
        1);

    modulo->TB_STCATEG.Open();
    modulo->TB_STCATEG.Append();
    EXPECT_GT(modulo->TB_STCATEG.FieldByName(QStringLiteral("CODICE")).AsInteger(), 0);
    // The subcategory table gives codes the same way; Cancel drops the unsaved row.
    modulo->TB_STCATEG.Cancel();
}

TEST_F(ModuloAperto, ShutdownClosesDataSetsAndConnections)
{
    // A temporary query and the cash book are opened, so shutdown has something of each kind to
    // close.
    modulo->QTMP_03.SQL = {QStringLiteral("SELECT * FROM TB_UTENTI")};
    modulo->QTMP_03.Open();
    IMPOSTAZIONI.DB_PrimaNota = archivio();
    ASSERT_TRUE(modulo->APRI_ARCHIVIO_PRIMANOTA());
    db::Query *q = &modulo->QTMP_03;
    bool chiusa = false;
    QObject::connect(q, &db::DataSet::closed, [&chiusa] { chiusa = true; });
    // Shutdown must close the query, emitting closed, and remove both named connections. TearDown
    // afterwards destroys the already shut module.
    modulo->DataModuleDestroy();
    EXPECT_TRUE(chiusa);
    EXPECT_FALSE(db::Database::exists(TAccesso_dati::NOME_ARCHIVIO));
    EXPECT_FALSE(db::Database::exists(TAccesso_dati::NOME_ARCHIVIO_PRIMANOTA));
}

// --- odbc.ini -------------------------------------------------------------------------------

bool soloProprietario(QFileDevice::Permissions p)
{
    // True only when no group or other bit is set and the owner can both read and write. The 0604
    // file written below would fail because of ReadOther.
    const QFileDevice::Permissions altri = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & altri) == 0 && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner);
}

TEST(OdbcIni, WritesTheSourceKeepingTheRestOwnerOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odbc.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three sections; the middle one is the source, with a Driver and an OPTION to keep and an
        // old SERVER and PWD to replace.
        f.write("[ALTRO]\nDriver=x\nSERVER=altro\n\n[contabilita_odbc]\nDriver=MariaDB Unicode\nOPTION=3\n"
                "SERVER=vecchio\nPWD=vecchia\n\n[ULTIMO]\nDSN=y\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    ZUP_ParametriDB p;
    p.SERVER = QStringLiteral("10.0.0.5");
    p.PORT = QStringLiteral("3307");
    p.DATABASE = QStringLiteral("negozio");
    p.UID = QStringLiteral("cassa");
    p.PWD = QStringLiteral("s3gr=eto");
    // The other sections stay byte for byte. Within the source, Driver and OPTION are kept, and
    // SERVER, PORT, DATABASE, USER and PASSWORD are written in that order. The '=' inside the
    // password is written as is.
    ASSERT_TRUE(SCRIVI_ODBC_INI(p, file));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(f.readAll());
    EXPECT_EQ(testo,
              QStringLiteral("[ALTRO]\nDriver=x\nSERVER=altro\n\n[contabilita_odbc]\nDriver=MariaDB Unicode\n"
                             "OPTION=3\nSERVER=10.0.0.5\nPORT=3307\nDATABASE=negozio\nUSER=cassa\n"
                             "PASSWORD=s3gr=eto\n\n[ULTIMO]\nDSN=y\n"));
    // The file had been readable by others; after the write only its owner can read and write it.
    EXPECT_TRUE(soloProprietario(f.permissions()));

    // A file that does not exist yet is created with the section name in capitals, starting with
    // Driver and ending with the credentials, owner-only.
    const QString nuovo = dir.filePath(QStringLiteral("nuovo.ini"));
    ASSERT_TRUE(SCRIVI_ODBC_INI(p, nuovo));
    QFile n(nuovo);
    ASSERT_TRUE(n.open(QIODevice::ReadOnly));
    const QString testoNuovo = QString::fromUtf8(n.readAll());
    EXPECT_TRUE(testoNuovo.startsWith(QStringLiteral("[CONTABILITA_ODBC]\nDriver=")));
    EXPECT_TRUE(testoNuovo.endsWith(QStringLiteral("USER=cassa\nPASSWORD=s3gr=eto\n")));
    EXPECT_TRUE(soloProprietario(n.permissions()));

    // Without a server or a database nothing is written: such a section would hide a system
    // source of the same name.
    for (const auto &[server, database] : {std::pair{QString(), QStringLiteral("negozio")},
                                           std::pair{QStringLiteral("10.0.0.5"), QStringLiteral(" ")}}) {
        ZUP_ParametriDB vuoti = p;
        vuoti.SERVER = server;
        vuoti.DATABASE = database;
        // An empty server or a blank database is refused on both files, and the missing one is not
        // created.
        EXPECT_FALSE(SCRIVI_ODBC_INI(vuoti, file));
        EXPECT_FALSE(SCRIVI_ODBC_INI(vuoti, dir.filePath(QStringLiteral("mai.ini"))));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("mai.ini"))));
    QFile dopo(file);
    ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
    // The refused writes left the existing file exactly as the first write made it.
    EXPECT_EQ(QString::fromUtf8(dopo.readAll()), testo);
}

} // namespace
