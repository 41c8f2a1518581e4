#include "platform/db/database.h"

#include "platform/db/dataset.h"
#include "platform/db/jet.h"

#include "platform/db/statement.h"
#include "platform/files/safe_files.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace db
{

namespace
{

std::function<int(const QString &, const QString &)> &schemaTextSize()
{
    static std::function<int(const QString &, const QString &)> size;
    return size;
}

bool duplicateKey(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    const QString text = e.databaseText();
    // SQLite: UNIQUE/PRIMARY KEY constraint (extended codes 1555 and 2067, text fallback).
    if (native == QLatin1String("1555") || native == QLatin1String("2067") ||
        text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("is not unique"), Qt::CaseInsensitive))
        return true;
    // MariaDB: ER_DUP_ENTRY 1062 (also through ODBC, where the native code may carry the SQLSTATE).
    if (native == QLatin1String("1062") || native.endsWith(QLatin1String("1062")) ||
        text.contains(QLatin1String("Duplicate entry"), Qt::CaseInsensitive))
        return true;
    return false;
}

bool busy(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    const QString text = e.databaseText();
    // SQLite: SQLITE_BUSY and SQLITE_LOCKED.
    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("database schema is locked"), Qt::CaseInsensitive))
        return true;
    // MariaDB: ER_LOCK_WAIT_TIMEOUT 1205, ER_LOCK_DEADLOCK 1213 (through ODBC the native code
    // may carry the SQLSTATE).
    for (const char *c : {"1205", "1213"})
        if (native == QLatin1String(c) || native.endsWith(QLatin1String(c)))
            return true;
    return text.contains(QLatin1String("Lock wait timeout"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("Deadlock found"), Qt::CaseInsensitive);
}

bool deadlock(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    return native == QLatin1String("1213") || native.endsWith(QLatin1String("1213")) ||
           e.databaseText().contains(QLatin1String("Deadlock found"), Qt::CaseInsensitive) ||
           e.text().contains(QLatin1String("Deadlock found"), Qt::CaseInsensitive);
}

// The codes of an error: MariaDB's error number, and through ODBC also its SQLSTATE (the driver
// may join several records' codes).
QStringList errorCodes(const QSqlError &e)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    return e.nativeErrorCode().split(separators, Qt::SkipEmptyParts);
}

bool hasCode(const QSqlError &e, std::initializer_list<const char *> codes)
{
    for (const QString &c : errorCodes(e))
        for (const char *code : codes)
            if (c == QLatin1String(code) || c.endsWith(QLatin1String(code)))
                return true;
    return false;
}

bool textSays(const QSqlError &e, std::initializer_list<const char *> texts)
{
    const QString all = e.databaseText() + QLatin1Char(' ') + e.driverText();
    for (const char *t : texts)
        if (all.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

bool lostConnection(const QSqlError &e)
{
    // Client errors: can't connect (socket, host, unknown host), gone away, lost during the
    // query; server errors: shutdown in progress, connection killed, disconnected for inactivity;
    // ODBC: the SQLSTATEs of a link that failed or a connection that is not open.
    // A server that does not answer within the connection's timeouts counts alike (ODBC: the
    // SQLSTATEs of a timeout).
    return hasCode(e, {"2002", "2003", "2005", "2006", "2013", "2055", "1053", "1927", "4031", "08S01",
                       "08003", "08001", "08007", "HYT00", "HYT01"}) ||
           textSays(e,
                    {"server has gone away", "Lost connection", "Can't connect", "Communication link failure",
                     "Connection not open", "Server shutdown in progress", "Connection was killed",
                     "Read timeout", "Write timeout", "Connection timed out", "Timeout expired"});
}

// The Italian sentence put before a driver's text: what went wrong and what to check.
QString sentenceFor(const QSqlError &e)
{
    if (lostConnection(e))
        return QStringLiteral("Il server dell'archivio non risponde: controllare che il server sia acceso e "
                              "MariaDB avviato, che "
                              "l'indirizzo e la porta dell'accesso siano giusti e che il server accetti i "
                              "collegamenti dalla rete "
                              "(opzione bind-address).");
    if (hasCode(e, {"1044", "1045", "1142", "1143", "1227", "1370", "28000"}) ||
        textSays(e, {"Access denied", "command denied"}))
        return QStringLiteral("Il server ha rifiutato l'accesso: controllare l'utente e la password "
                              "dell'accesso all'archivio e i "
                              "permessi dell'utente sul database.");
    if (hasCode(e, {"IM002", "IM003"}) || textSays(e, {"Data source name not found", "Can't open lib"}))
        return QStringLiteral("L'origine dati ODBC non è stata trovata: salvare di nuovo l'accesso nella "
                              "finestra \"Attivazione "
                              "ARCHIVI\" (F12 nel login), che la scrive nel file .odbc.ini dell'utente, e "
                              "controllare che il driver "
                              "MariaDB Connector/ODBC (pacchetto odbc-mariadb) sia installato.");
    if (hasCode(e, {"1049"}) || textSays(e, {"Unknown database"}))
        return QStringLiteral("Il database indicato non esiste sul server: controllare il nome del database "
                              "dell'accesso all'archivio.");
    if (hasCode(e, {"1146"}) || textSays(e, {"no such table", "doesn't exist"}))
        return QStringLiteral(
            "Una tabella non è stata trovata nell'archivio: controllare che l'archivio sia aggiornato a "
            "questa "
            "versione del programma (lo aggiorna la prima postazione avviata attraverso l'origine dati ODBC) "
            "e che "
            "il server confronti i nomi delle tabelle come quando l'archivio è stato creato (opzione "
            "lower_case_table_names).");
    if (hasCode(e, {"1054"}) || textSays(e, {"no such column", "Unknown column"}))
        return QStringLiteral("Una colonna non è stata trovata nell'archivio: controllare che l'archivio sia "
                              "aggiornato a questa "
                              "versione del programma (lo aggiorna la prima postazione avviata attraverso "
                              "l'origine dati ODBC).");
    if (duplicateKey(e))
        return QStringLiteral("Nell'archivio c'è già un dato con la stessa chiave: controllare il codice o "
                              "il numero indicato.");
    if (textSays(e, {"readonly database", "read-only"}))
        return QStringLiteral("L'archivio è in sola lettura: controllare i permessi del file dell'archivio e "
                              "della sua cartella.");
    if (textSays(e, {"unable to open database", "file is not a database", "disk I/O error"}))
        return QStringLiteral("L'archivio non si apre: controllare che il file esista, sia un archivio del "
                              "programma e si possa "
                              "leggere e scrivere.");
    return QStringLiteral("Operazione non riuscita sull'archivio dati: controllare il messaggio del database "
                          "qui sotto e, se si "
                          "ripete, annotarlo per l'assistenza.");
}

QString rawText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QString busyMessage()
{
    return QStringLiteral("Un'altra postazione sta scrivendo nell'archivio e l'attesa è scaduta.");
}

QString notSavedBusy()
{
    return QStringLiteral(
        "I dati non sono stati salvati: un'altra postazione sta scrivendo nell'archivio e l'attesa "
        "è scaduta. Riprovare tra qualche istante.");
}

// A server that took the whole connect wait: up but not answering (stopped, overloaded), or
// beyond a network that drops what it is sent.
QString notAnsweringMessage()
{
    return QStringLiteral("Il server dell'archivio non risponde: controllare che il server sia acceso e "
                          "funzionante e che questo computer sia collegato alla rete, poi ripetere "
                          "l'operazione.");
}

QString unreachableMessage()
{
    return QStringLiteral(
        "Il server dell'archivio non è raggiungibile: controllare che il server sia acceso e "
        "MariaDB avviato e che questo computer sia collegato alla rete, poi ripetere "
        "l'operazione.");
}

QString commitInDoubtMessage()
{
    return QStringLiteral(
        "Il server dell'archivio non risponde: il salvataggio è stato inviato ma il server non lo ha "
        "confermato, e i dati potrebbero essere stati salvati comunque. Prima di ripetere "
        "l'operazione controllare se i dati risultano salvati (per un documento: il suo numero "
        "nell'elenco dei documenti).");
}

std::function<void(const QString &)> &logSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

void writeLog(const QString &message)
{
    if (logSink())
        logSink()(message);
    else
        qWarning("%s", qPrintable(message));
}

// WAL, so that readers never block a writer; where the file system cannot hold it (a network
// share), the rollback journal, and the log says so. Returns the journal in use.
QString useWriteAheadLog(QSqlDatabase &s, const QString &file)
{
    auto journal = [&s](const QString &pragma) {
        QSqlQuery q(s);
        return q.exec(pragma) && q.next() ? q.value(0).toString().toLower() : QString();
    };
    QString mode = journal(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (mode == QLatin1String("wal") || mode == QLatin1String("memory"))
        return mode;
    const QString fallback = journal(QStringLiteral("PRAGMA journal_mode = DELETE"));
    writeLog(
        QStringLiteral("Archivio %1: il giornale WAL non è disponibile su questo file system (%2); si usa il "
                       "giornale di rollback, e chi legge può far attendere chi scrive.")
            .arg(file, mode.isEmpty() ? QStringLiteral("errore") : mode));
    return fallback.isEmpty() ? mode : fallback;
}

// Text indexes built by another program's NOCASE (or by an older version of ours), or under
// another version of the text order (an upgrade of the system's collation data), are ordered
// differently from our collation, and look-ups through them can miss rows. They are rebuilt
// once: the file's application id records that our program built them, its user version the
// text order's version they follow (a tool that rebuilds the archive may keep the one and not the
// other). A busy archive is left for the next open.
constexpr int kTextIndexesVersion = 0x5A555031; // "ZUP1"

// The text order's version as the number the archive's header keeps (FNV-1a, never 0).
int textOrderMark()
{
    quint32 hash = 2166136261u;
    for (const char c : textOrderVersion().toUtf8())
        hash = (hash ^ quint8(c)) * 16777619u;
    return hash == 0 ? 1 : int(hash);
}

void rebuildForeignTextIndexes(QSqlDatabase &s, const QString &file)
{
    QSqlQuery q(s);
    const auto pragma = [&q](const char *name) {
        return q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) && q.next()
                   ? std::optional<int>(q.value(0).toInt())
                   : std::nullopt;
    };
    const std::optional<int> application = pragma("application_id");
    const std::optional<int> order = pragma("user_version");
    if (!application || !order || (*application == kTextIndexesVersion && *order == textOrderMark()))
        return;
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    if (q.exec(QStringLiteral("REINDEX NOCASE")) &&
        q.exec(QStringLiteral("PRAGMA application_id = %1").arg(kTextIndexesVersion)) &&
        q.exec(QStringLiteral("PRAGMA user_version = %1").arg(textOrderMark())) &&
        q.exec(QStringLiteral("COMMIT")))
        return;
    writeLog(QStringLiteral(
                 "Archivio %1: indici di testo non ricostruiti (%2); si riprova alla prossima apertura.")
                 .arg(file, q.lastError().text()));
    q.exec(QStringLiteral("ROLLBACK"));
}

// A server text literal for a name of our own schema (information_schema look-ups, where
// bound text does not compare reliably through every driver). Sessions run with
// NO_BACKSLASH_ESCAPES: only the quote is doubled.
QString textLiteral(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

namespace
{

// A value refused by the server's strict mode, as the data layer's own check words it; empty
// for any other error.
QString strictModeMessage(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    static const QRegularExpression column(
        QStringLiteral("column [`']?(?:[^`'.]+[`']?\\.[`']?)*([^`'.]+)[`']?"),
        QRegularExpression::CaseInsensitiveOption);
    struct Kind {
        const char *code;
        const char *text;
        const char *reason;
    };
    static const Kind kinds[] = {
        {"1406", "Data too long", "troppo lungo per la colonna"},
        {"1264", "Out of range value", "fuori dall'intervallo ammesso"},
        {"1366", "Incorrect integer value", "non è un numero intero"},
        {"1366", "Incorrect decimal value", "non è un numero"},
        {"1366", "Incorrect double value", "non è un numero"},
        {"1265", "Data truncated", "non è del tipo della colonna"},
        {"1292", "Incorrect datetime value", "non è una data valida"},
        {"1292", "Incorrect date value", "non è una data valida"},
    };
    for (const Kind &k : kinds) {
        if (!text.contains(QLatin1String(k.text), Qt::CaseInsensitive))
            continue;
        const auto m = column.match(text);
        return invalidValueMessage(m.hasMatch() ? m.captured(1) : QString(), QString::fromUtf8(k.reason));
    }
    return QString();
}

} // namespace

QString invalidValueMessage(const QString &label, const QString &reason)
{
    return QStringLiteral("Il valore del campo %1 non è valido: %2.").arg(label, reason);
}

QString conflictMessage()
{
    return QStringLiteral(
        "Il record è stato modificato o cancellato da un'altra postazione: i dati vengono ricaricati.");
}

QString reappliedConflictMessage()
{
    return QStringLiteral("Il record è stato modificato da un'altra postazione: i dati sono stati ricaricati "
                          "e le modifiche fatte qui riapplicate. Controllare e salvare di nuovo.");
}

QString reappliedKeepingTheirsConflictMessage()
{
    return QStringLiteral(
        "Il record è stato modificato da un'altra postazione: i dati sono stati ricaricati; "
        "nei campi cambiati anche là è stata tenuta la versione dell'altra postazione, le "
        "altre modifiche fatte qui sono state riapplicate. Controllare e salvare di nuovo.");
}

QString DbError::message() const
{
    if (m_pending && !m_pending->message && !m_pending->asking) {
        m_pending->asking = true;
        m_pending->message = m_pending->ask();
        m_pending->asking = false;
    }
    return m_pending && m_pending->message ? *m_pending->message : m_message;
}

void DbError::setPendingMessage(std::function<std::optional<QString>()> ask)
{
    m_pending = std::make_shared<PendingMessage>();
    m_pending->ask = std::move(ask);
}

DbError DbError::conflict(const QString &statement, const QString &where, const QString &message)
{
    DbError e(message.isEmpty() ? conflictMessage() : message, statement, where);
    e.m_conflict = true;
    return e;
}

DbError::DbError(const QSqlError &error, const QString &statement, const QString &where)
    : std::runtime_error((error.text() + QStringLiteral(" [") + statement + QLatin1Char(']')).toStdString()),
      m_message(userMessage(error)), m_driverText(rawText(error)), m_statement(statement), m_where(where),
      m_native(error.nativeErrorCode()), m_lost(lostConnection(error)), m_duplicate(duplicateKey(error))
{
    const QString strict = strictModeMessage(error);
    if (!strict.isEmpty()) {
        m_message = strict;
        m_invalid = true;
    }
}

DbError DbError::connectionLost(const QString &message, const QSqlError &error, const QString &statement)
{
    DbError e(message, statement, QStringLiteral("Database::connection"));
    e.m_driverText = rawText(error);
    e.m_native = error.nativeErrorCode();
    e.m_lost = true;
    return e;
}

DbError DbError::commitInDoubt(const QSqlError &error)
{
    DbError e = connectionLost(commitInDoubtMessage(), error, QStringLiteral("COMMIT"));
    e.m_inDoubt = true;
    return e;
}

QString userMessage(const QSqlError &error)
{
    // An outage is said in Italian alone (the driver's text goes to the log).
    const QString raw = rawText(error);
    return raw.isEmpty() || lostConnection(error) ? sentenceFor(error)
                                                  : sentenceFor(error) + QLatin1Char('\n') + raw;
}

bool isConnectionLostError(const QSqlError &error)
{
    return lostConnection(error);
}

DbError DbError::invalidValue(const QString &message, const QString &statement)
{
    DbError e(message, statement, QStringLiteral("check"));
    e.m_invalid = true;
    return e;
}

DbError::DbError(const QString &message, const QString &statement, const QString &where)
    : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement), m_where(where)
{
}

DbError DbError::busy(const QString &message, const QString &statement, const QString &where, bool deadlock,
                      const QSqlError &cause)
{
    DbError e(message, statement, where);
    e.m_busy = true;
    e.m_deadlock = deadlock;
    e.m_native = cause.nativeErrorCode();
    e.m_driverText = rawText(cause);
    return e;
}

DbError DbError::prefixed(const QString &sentence) const
{
    DbError e(sentence + m_message, m_statement, m_where);
    e.m_native = m_native;
    e.m_driverText = m_driverText;
    e.m_lost = m_lost;
    return e;
}

DbError DbError::withMessage(const QString &message) const
{
    DbError e(*this);
    e.m_message = message;
    e.m_pending.reset();
    return e;
}

bool isDuplicateKeyError(const QSqlError &error)
{
    return duplicateKey(error);
}

bool isBusyError(const QSqlError &error)
{
    return busy(error);
}

DbError busyError(const QSqlError &error, const QString &statement, const QString &where, bool inTransaction)
{
    if (!busy(error))
        return DbError(error, statement, where);
    const QString message = inTransaction ? notSavedBusy() : busyMessage();
    return DbError::busy(message, statement, where, deadlock(error), error);
}

void pauseAfterDeadlock(int attempt)
{
    QThread::msleep(QRandomGenerator::global()->bounded(10, 40) * attempt);
}

void setLogSink(std::function<void(const QString &)> sink)
{
    logSink() = std::move(sink);
}

class DatabaseRegistry
{
  public:
    static QHash<QString, Database *> &map()
    {
        static QHash<QString, Database *> m;
        return m;
    }
    static Database *make(const QString &name, const ConnectionParams &p) { return new Database(name, p); }
};

Database::Database(const QString &name, const ConnectionParams &params)
    : m_name(name), m_connection(QStringLiteral("zup_") + name + QLatin1Char('_') +
                                 QUuid::createUuid().toString(QUuid::Id128)),
      m_params(params)
{
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_connection, false);
}

namespace
{

// The wait for the server's answer: never within a lock's wait (a statement waits that long for a
// lock another workstation holds).
int answerTimeout(const ConnectionParams &p)
{
    return qMax(qMax(1, p.readTimeoutSeconds), p.lockWaitSeconds + 1);
}

// How long a server connection waits: to connect, and for each answer to or send of a statement
// (the ODBC driver's own keys, given with the source's name so that they hold for a source the
// program did not write too; this driver ignores SQL_ATTR_CONNECTION_TIMEOUT).
void setServerTimeouts(QSqlDatabase &s, const ConnectionParams &p)
{
    const int connect = qMax(1, p.connectTimeoutSeconds), read = answerTimeout(p);
    if (p.backend == Backend::MariaDB)
        s.setConnectOptions(
            QStringLiteral(
                "MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
                .arg(connect)
                .arg(read));
    else if (p.backend == Backend::ODBC)
        s.setDatabaseName(
            p.dsn +
            QStringLiteral(";CONN_TIMEOUT=%1;READ_TIMEOUT=%2;WRITE_TIMEOUT=%2").arg(connect).arg(read));
}

// The session of a server connection as every statement expects it: our character set and
// collation, strict values, a backslash as an ordinary character, the lock wait, the database
// named in the parameters. Returns the database as the server names it, and the connection's
// thread on the server in `thread`; throws DbError.
QString startServerSession(QSqlDatabase &s, const ConnectionParams &p, qint64 &thread)
{
    QSqlQuery q(s);
    const QString collation = QLatin1String(kMariaDbCollation);
    if (!q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE ") + collation)) {
        // The ODBC driver refuses SET NAMES: the variables it sets, one by one.
        q.exec(QStringLiteral("SET character_set_client = utf8mb4, character_set_results = utf8mb4, "
                              "character_set_connection = utf8mb4, collation_connection = ") +
               collation);
    }
    if (!q.exec(QStringLiteral("SELECT @@collation_connection, DATABASE(), CONNECTION_ID()")) || !q.next() ||
        q.value(0).toString() != collation) {
        if (!q.isActive() && lostConnection(q.lastError()))
            throw DbError(q.lastError(), QString(), QStringLiteral("Database::open"));
        const QString got = q.isActive() ? q.value(0).toString() : q.lastError().text();
        throw DbError(QStringLiteral("Il server non accetta la collazione %1 (%2): serve MariaDB 10.10 o "
                                     "successivo.")
                          .arg(collation, got),
                      QString(), QStringLiteral("Database::open"));
    }
    // The database as the server names it, for the names of series locks.
    QString serverDatabase = q.value(1).toString();
    thread = q.value(2).toLongLong();
    // A backslash is an ordinary character in literals and LIKE patterns; a value that does
    // not fit its column is refused, never cut or clamped.
    q.exec(QStringLiteral(
        "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES'"));
    // Row locks and the locks of tables' layouts are waited for alike.
    q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, lock_wait_timeout = %1")
               .arg(qMax(1, p.lockWaitSeconds)));
    // A database named here overrides the one of the data source.
    if (p.backend == Backend::ODBC && !p.database.isEmpty()) {
        if (!q.exec(QStringLiteral("USE ") + s.driver()->escapeIdentifier(p.database, QSqlDriver::TableName)))
            throw DbError(q.lastError(), QStringLiteral("USE"), QStringLiteral("Database::open"));
        if (q.exec(QStringLiteral("SELECT DATABASE()")) && q.next())
            serverDatabase = q.value(0).toString();
    }
    return serverDatabase;
}

// The archive file and those SQLite keeps beside it are never reached through a link (nor a pipe
// or a device) that another user of a shared folder left under their names: SQLite would write
// through it.
void refuseLinkedSqliteFiles(const QString &file)
{
    if (file.isEmpty() || file.startsWith(QLatin1String("file:")) || file == QLatin1String(":memory:"))
        return;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString name = file + QLatin1String(suffix);
        const files::Folder folder(name);
        struct stat st {
        };
        if (!folder.isOpen() ||
            ::fstatat(folder.descriptor(), folder.name().constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode))
            throw DbError(
                QStringLiteral("Il file %1 è un collegamento simbolico: l'archivio non viene aperto.")
                    .arg(name));
        if (!S_ISREG(st.st_mode))
            throw DbError(
                QStringLiteral("Il file %1 non è un file ordinario: l'archivio non viene aperto.").arg(name));
        // In a shared folder a file with another name too is written through as a link would be.
        if (folder.shared() && st.st_nlink > 1)
            throw DbError(
                QStringLiteral("Il file %1 ha anche un altro nome (un collegamento fisico): l'archivio "
                               "non viene aperto; copiarlo con un nome nuovo.")
                    .arg(name));
    }
}

// A new archive file is made here, with the access of its folder, before SQLite opens it (which
// would make it with the mode of the process). One that cannot be made is left to SQLite's own
// open and its message.
void createMissingArchive(const QString &file)
{
    if (file.isEmpty() || file.startsWith(QLatin1String("file:")) || file == QLatin1String(":memory:"))
        return;
    struct stat st {
    };
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0 && errno == ENOENT)
        files::createArchive(file);
}

// The archive each SQLite connection, by its name, counts among this process's open archives.
QMutex &countedMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, files::FileId> &countedArchives()
{
    static QHash<QString, files::FileId> counted;
    return counted;
}

void countArchive(const QString &connection, const QString &file)
{
    const files::FileId id = files::archiveOpened(file);
    const QMutexLocker lock(&countedMutex());
    countedArchives().insert(connection, id);
}

// After the connection has been closed.
void uncountArchive(const QString &connection)
{
    files::FileId id;
    {
        const QMutexLocker lock(&countedMutex());
        id = countedArchives().take(connection);
    }
    files::archiveClosed(id);
}

// A file SQLite opens but cannot read as an archive (another kind of file, a damaged one): said
// in Italian, naming it, before anything else is tried on it.
void refuseForeignSqliteFile(QSqlDatabase &s, const QString &connection, const QString &file)
{
    QSqlError error;
    {
        QSqlQuery q(s);
        if (q.exec(QStringLiteral("PRAGMA schema_version")))
            return;
        error = q.lastError();
    }
    if (!textSays(error, {"not a database", "malformed", "corrupt"}))
        return;
    s.close();
    s = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
    throw DbError(QStringLiteral("Il file %1 non è un archivio del programma o è danneggiato: l'archivio non "
                                 "viene aperto.")
                      .arg(file));
}

} // namespace

Database &Database::open(const QString &name, const ConnectionParams &p)
{
    if (p.backend == Backend::SQLite)
        refuseLinkedSqliteFiles(p.file);
    close(name);
    if (p.backend == Backend::SQLite)
        createMissingArchive(p.file);
    std::unique_ptr<Database> d(DatabaseRegistry::make(name, p));
    QSqlDatabase s;
    switch (p.backend) {
    case Backend::SQLite:
        s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_connection);
        s.setDatabaseName(p.file);
        s.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                                .arg(qMax(0, p.lockWaitSeconds) * 1000)
                                .arg(p.file.startsWith(QLatin1String("file:"))
                                         ? QStringLiteral(";QSQLITE_OPEN_URI")
                                         : QString()));
        break;
    case Backend::MariaDB:
        s = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), d->m_connection);
        s.setHostName(p.host);
        s.setPort(p.port);
        s.setDatabaseName(p.database);
        s.setUserName(p.user);
        s.setPassword(p.password);
        setServerTimeouts(s, p);
        break;
    case Backend::ODBC:
        s = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), d->m_connection);
        s.setUserName(p.user);
        s.setPassword(p.password);
        setServerTimeouts(s, p);
        break;
    }
    if (!s.open()) {
        const QSqlError err = s.lastError();
        s = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->m_connection);
        throw DbError(err, QString(), QStringLiteral("Database::open"));
    }
    if (p.backend == Backend::SQLite)
        refuseForeignSqliteFile(s, d->m_connection, p.file);
    if (p.backend == Backend::SQLite) {
        prepareSqliteConnection(s);
        d->m_journalMode = useWriteAheadLog(s, p.file);
        rebuildForeignTextIndexes(s, p.file);
        countArchive(d->m_connection, p.file);
    } else {
        try {
            d->m_serverDatabase = startServerSession(s, p, d->m_thread);
        } catch (const DbError &) {
            s.close();
            s = QSqlDatabase();
            QSqlDatabase::removeDatabase(d->m_connection);
            throw;
        }
    }
    Database *raw = d.release();
    DatabaseRegistry::map().insert(name.toUpper(), raw);
    return *raw;
}

Database &Database::byName(const QString &name)
{
    Database *d = DatabaseRegistry::map().value(name.toUpper());
    if (!d)
        throw DbError(QStringLiteral("Database non aperto: ") + name);
    return *d;
}

bool Database::exists(const QString &name)
{
    return DatabaseRegistry::map().contains(name.toUpper());
}

void Database::close(const QString &name)
{
    Database *d = DatabaseRegistry::map().value(name.toUpper());
    if (!d)
        return;
    d->readPendingRows();
    DatabaseRegistry::map().remove(name.toUpper());
    for (const QString &reader : std::as_const(d->m_readers)) {
        {
            QSqlDatabase r = QSqlDatabase::database(reader, false);
            r.close();
        }
        QSqlDatabase::removeDatabase(reader);
        uncountArchive(reader);
    }
    const QString conn = d->m_connection;
    d->m_prepared.clear();
    {
        QSqlDatabase s = QSqlDatabase::database(conn, false);
        s.close();
    }
    delete d;
    QSqlDatabase::removeDatabase(conn);
    uncountArchive(conn);
}

void Database::closeAll()
{
    const QStringList names = DatabaseRegistry::map().keys();
    for (const QString &n : names)
        close(n);
}

void Database::exec(const QString &statement, const QVariantMap &params)
{
    QSqlQuery q(sql());
    runStatement(*this, q, statement, params);
    if (!q.isSelect())
        return;
    q.finish();
}

QVariant Database::scalar(const QString &statement, const QVariantMap &params)
{
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    runStatement(*this, q, statement, params);
    const RowReader reader(backend(), q.record());
    if (q.next())
        return reader.value(q, 0);
    return QVariant();
}

void Database::addPendingRead(DataSet *dataSet)
{
    if (!m_pendingReads.contains(dataSet))
        m_pendingReads << dataSet;
}

void Database::removePendingRead(DataSet *dataSet)
{
    m_pendingReads.removeAll(dataSet);
}

void Database::readPendingRows()
{
    // Each one removes itself once its cursor is spent.
    const QList<DataSet *> pending = m_pendingReads;
    for (DataSet *ds : pending)
        if (m_pendingReads.contains(ds))
            ds->readRemainingRows();
}

void Database::beforeWrite()
{
    // With WAL a reader holds only its snapshot, which no write waits for.
    if (backend() == Backend::SQLite && m_journalMode != QLatin1String("wal"))
        readPendingRows();
    // A write outside a transaction after a pause: a connection that the server dropped meanwhile
    // (a restart) is found and opened again first, so that the write is never left in doubt.
    if (backend() != Backend::SQLite && m_transactionDepth == 0 && m_pauseBeforeStatement > 1000) {
        m_pauseBeforeStatement = 0;
        if (!connectionAlive())
            reconnect();
    }
}

bool Database::connectionAlive()
{
    QSqlQuery q(sql());
    if (q.exec(QStringLiteral("SELECT 1")))
        return true;
    // The ODBC driver reports a statement on a connection it lost with no error at all.
    return !lostConnection(q.lastError()) && q.lastError().isValid();
}

QString Database::takeReader()
{
    for (const QString &reader : std::as_const(m_readers))
        if (!m_readersInUse.contains(reader)) {
            m_readersInUse.insert(reader);
            return reader;
        }
    if (backend() != Backend::SQLite || m_readers.size() >= 4)
        return QString();
    const QString name = m_connection + QStringLiteral("_lettura%1").arg(m_readerSerial++);
    {
        QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        s.setDatabaseName(m_params.file);
        s.setConnectOptions(sql().connectOptions());
        if (!s.open()) {
            s = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return QString();
        }
        prepareSqliteConnection(s);
        QSqlQuery q(s);
        q.exec(QStringLiteral("PRAGMA query_only = ON"));
    }
    countArchive(name, m_params.file);
    m_readers << name;
    m_readersInUse.insert(name);
    return name;
}

void Database::releaseReader(const QString &connection)
{
    m_readersInUse.remove(connection);
    if (m_staleReaders.remove(connection))
        dropReader(connection);
}

void Database::dropReader(const QString &connection)
{
    m_readers.removeAll(connection);
    {
        QSqlDatabase r = QSqlDatabase::database(connection, false);
        r.close();
    }
    QSqlDatabase::removeDatabase(connection);
    uncountArchive(connection);
}

QString Database::placeholder(const QVariant &value) const
{
    // MariaDB's ODBC driver loses text bound as wide characters: text goes as UTF-8 bytes
    // (bindableValue), turned back into text by the server so that it keeps its collation.
    if (backend() == Backend::ODBC && value.typeId() == QMetaType::QString && !value.isNull())
        return QStringLiteral("CONVERT(? USING utf8mb4) COLLATE ") + QLatin1String(kMariaDbCollation);
    return QStringLiteral("?");
}

const QVector<BoundColumn> &Database::boundColumns(const QString &statement)
{
    auto it = m_boundColumns.constFind(statement);
    if (it == m_boundColumns.constEnd()) {
        if (m_boundColumns.size() >= 256)
            m_boundColumns.clear();
        it = m_boundColumns.insert(statement, readBoundColumns(*this, statement));
    }
    return *it;
}

void Database::forgetColumns()
{
    m_columnInfo.clear();
    m_boundColumns.clear();
    m_tables.clear();
    m_columns.clear();
    m_keys.clear();
    m_yesNo.reset();
}

namespace
{

template <typename T> void keepOnly(QHash<QString, T> &read, const QSet<QString> &tables)
{
    read.removeIf([&tables](const std::pair<const QString &, T &> &e) { return !tables.contains(e.first); });
}

} // namespace

void Database::forgetColumns(const QString &table)
{
    // What was read of a name that is not a base table in the list read (a view, a table not made
    // yet) goes too; the list itself when the table is not in it (a table just made).
    QSet<QString> listed;
    bool inList = false;
    for (const QString &t : std::as_const(m_tables)) {
        listed.insert(t.toUpper());
        inList = inList || t.compare(table, Qt::CaseInsensitive) == 0;
    }
    listed.remove(table.toUpper());
    keepOnly(m_columns, listed);
    keepOnly(m_columnInfo, listed);
    keepOnly(m_keys, listed);
    if (!inList)
        m_tables.clear();
    m_boundColumns.clear();
    m_yesNo.reset();
}

int Database::execPrepared(const QString &statement, const QVariantList &values, bool checked)
{
    aboutToRun(statement);
    if (!checked && !values.isEmpty())
        checkBoundValues(boundColumns(statement), values);
    if (changesLayout(statement))
        forgetLayout(*this, statement);
    beforeWrite();
    QSqlQuery &q = run(nullptr, statement, values, onlyReads(statement));
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QSqlQuery &Database::run(QSqlQuery *q, const QString &text, const QVariantList &values, bool mayRunAgain,
                         const QString &shown)
{
    const QString &statement = shown.isEmpty() ? text : shown;
    for (bool again = true;; again = false) {
        // A kept form is looked up on each attempt: a reconnection drops the kept ones.
        QSqlError error;
        QSqlQuery *ran = q;
        if (!q) {
            PreparedStatement *kept = keptPrepared(text, error);
            ran = kept ? kept->query.get() : nullptr;
        } else if (!q->prepare(text)) {
            error = q->lastError();
            ran = nullptr;
        }
        if (!ran) {
            // Prepared on the server: a lost connection shows here, before the statement ran.
            if (again && recoverConnection(error, statement, true))
                continue;
            throw DbError(error, statement, QStringLiteral("prepare"));
        }
        for (int i = 0; i < values.size(); ++i)
            ran->bindValue(i, bindableValue(backend(), values.at(i)));
        QElapsedTimer running;
        running.start();
        if (ran->exec())
            return *ran;
        error = ran->lastError();
        if (!q)
            ran->finish();
        const bool timedOut =
            backend() != Backend::SQLite && running.elapsed() >= answerTimeout(m_params) * 1000LL - 250;
        if (again && recoverConnection(error, statement, mayRunAgain, timedOut))
            continue;
        const DbError e = busyError(error, statement, QStringLiteral("exec"), inTransaction());
        noteFailure(e);
        throw e;
    }
}

Database::PreparedStatement *Database::keptPrepared(const QString &statement, QSqlError &error)
{
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        if (m_prepared.size() >= 128)
            m_prepared.clear();
        auto q = std::make_unique<QSqlQuery>(sql());
        q->setForwardOnly(true);
        if (!q->prepare(statement)) {
            error = q->lastError();
            return nullptr;
        }
        it = m_prepared.emplace(statement, PreparedStatement{std::move(q)}).first;
    }
    return &it->second;
}

Database::PreparedStatement &Database::prepared(const QString &statement)
{
    QSqlError error;
    if (PreparedStatement *kept = keptPrepared(statement, error))
        return *kept;
    throw DbError(error, statement, QStringLiteral("prepare"));
}

QString Database::savepointName(int depth) const
{
    return QStringLiteral("zup_livello_%1").arg(depth);
}

DbError Database::doomedError(const QString &statement) const
{
    if (m_doomedByFailure)
        return DbError(QStringLiteral("I dati non sono stati salvati: un'operazione non è riuscita e la "
                                      "transazione è stata annullata."),
                       statement, QStringLiteral("Database::transaction"));
    return DbError::busy(notSavedBusy(), statement, QStringLiteral("Database::transaction"),
                         m_doomedByDeadlock);
}

namespace
{
std::function<void(Database &, const QString &)> &statementHook()
{
    static std::function<void(Database &, const QString &)> hook;
    return hook;
}
bool g_inHook = false;
std::function<void(Database &)> &commitHook()
{
    static std::function<void(Database &)> hook;
    return hook;
}
} // namespace

void Database::setStatementHook(std::function<void(Database &, const QString &)> hook)
{
    statementHook() = std::move(hook);
}

void Database::setCommitHook(std::function<void(Database &)> hook)
{
    commitHook() = std::move(hook);
}

void Database::aboutToRun(const QString &statement)
{
    if (m_doomed && m_transactionDepth > 0)
        throw doomedError(statement);
    if (m_lost && m_transactionDepth == 0)
        reconnect();
    m_pauseBeforeStatement = m_sinceStatement.isValid() ? m_sinceStatement.restart() : 0;
    if (!m_sinceStatement.isValid())
        m_sinceStatement.start();
    if (statementHook() && !g_inHook) {
        g_inHook = true;
        try {
            statementHook()(*this, statement);
        } catch (...) {
            g_inHook = false;
            throw;
        }
        g_inHook = false;
    }
}

void Database::beginTransaction(TransactionMode mode, Nesting nesting)
{
    if (m_transactionDepth > 0 && nesting == Nesting::Joined) {
        if (m_doomed)
            throw doomedError(QStringLiteral("BEGIN"));
        ++m_transactionDepth;
        m_joined.push_back(true);
        return;
    }
    if (m_transactionDepth > 0) {
        const QString statement = QStringLiteral("SAVEPOINT ") + savepointName(m_transactionDepth + 1);
        if (m_doomed)
            throw doomedError(statement);
        QSqlQuery q(sql());
        if (!q.exec(statement)) {
            const DbError e =
                busyError(q.lastError(), statement, QStringLiteral("Database::beginTransaction"), true);
            m_doomed = true;
            m_doomedByDeadlock = e.isDeadlock();
            throw e;
        }
        ++m_transactionDepth;
        m_joined.push_back(false);
        return;
    }
    beforeWrite();
    if (backend() == Backend::SQLite) {
        QSqlQuery q(sql());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw busyError(q.lastError(), QStringLiteral("BEGIN IMMEDIATE"),
                            QStringLiteral("Database::beginTransaction"), true);
        began();
        return;
    }
    if (m_lost)
        reconnect();
    // Nothing has run yet when the first statement finds the connection lost: it is opened again
    // and the transaction begun there.
    for (bool again = true;; again = false) {
        if (mode != TransactionMode::Default) {
            const QString statement = readCommittedStatement();
            aboutToRun(statement);
            QSqlQuery q(sql());
            if (!q.exec(statement)) {
                if (again && recoverConnection(q.lastError(), statement, true))
                    continue;
                throw busyError(q.lastError(), statement, QStringLiteral("Database::beginTransaction"), true);
            }
            m_readCommitted = true;
        }
        if (!sql().transaction()) {
            const QSqlError error = sql().lastError();
            if (again && recoverConnection(error, QStringLiteral("BEGIN"), true))
                continue;
            beginFailed(error);
        }
        break;
    }
    began();
}

void Database::beginFailed(const QSqlError &error)
{
    closeSessionState();
    throw busyError(error, QStringLiteral("BEGIN"), QStringLiteral("Database::beginTransaction"), true);
}

void Database::began()
{
    m_transactionDepth = 1;
    m_doomed = false;
    m_doomedByDeadlock = false;
    m_doomedByFailure = false;
    m_joined.clear();
}

void Database::commit()
{
    if (m_transactionDepth == 0)
        return;
    if (m_transactionDepth > 1) {
        // A savepoint: its work becomes the outer transaction's. MariaDB replaces a savepoint of
        // the same name when the next one is set, so only SQLite releases it.
        const QString name = savepointName(m_transactionDepth);
        --m_transactionDepth;
        const bool joined = popJoined();
        if (m_doomed)
            throw doomedError(joined ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE SAVEPOINT ") + name);
        if (!joined && backend() == Backend::SQLite) {
            QSqlQuery q(sql());
            q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        }
        return;
    }
    m_transactionDepth = 0;
    if (m_doomed) {
        const DbError e = doomedError(QStringLiteral("COMMIT"));
        endTransaction(false);
        throw e;
    }
    QSqlError error;
    bool ok;
    if (backend() != Backend::SQLite && commitHook())
        commitHook()(*this);
    if (backend() == Backend::SQLite) {
        QSqlQuery q(sql());
        ok = q.exec(QStringLiteral("COMMIT"));
        error = q.lastError();
    } else if (backend() == Backend::MariaDB && !closingStatement().isEmpty()) {
        // The commit and the release of the series locks (with the session's isolation back) in
        // one round trip. The server runs the second statement only after a commit that
        // succeeded; its own result is read here, and when it did not run it is sent again on
        // its own below.
        QSqlQuery q(sql());
        ok = q.exec(QStringLiteral("COMMIT; ") + closingStatement());
        error = q.lastError();
        if (ok && q.nextResult())
            m_namedLocks = m_readCommitted = false;
    } else {
        ok = sql().commit();
        error = sql().lastError();
    }
    if (ok) {
        closeSessionState();
        return;
    }
    // A server that did not answer the commit (a failure without an error: ODBC on a connection
    // it lost) may still carry it out: the data may be stored. The next statement reconnects.
    if (backend() != Backend::SQLite && (lostConnection(error) || !error.isValid())) {
        m_lost = true;
        m_abandonedThread = m_thread;
        m_abandonedFound = false;
        endTransaction(false);
        endAbandonedConnection();
        throw DbError::commitInDoubt(error);
    }
    // SQLite keeps a transaction whose COMMIT failed open: it is rolled back here, so that the
    // connection is clean for the next write and the caller knows nothing was stored.
    endTransaction(false);
    const DbError cause =
        busyError(error, QStringLiteral("COMMIT"), QStringLiteral("Database::commit"), true);
    if (cause.isBusy())
        throw cause;
    throw cause.prefixed(QStringLiteral("I dati non sono stati salvati: "));
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    if (m_transactionDepth > 1) {
        // Back to the savepoint; a doomed transaction has none left (the server may have rolled
        // it back whole): the outermost scope rolls back.
        const QString name = savepointName(m_transactionDepth);
        --m_transactionDepth;
        if (popJoined()) {
            // No savepoint to go back to: the whole transaction is lost.
            if (!m_doomed)
                m_doomedByFailure = true;
            m_doomed = true;
            return;
        }
        if (m_doomed)
            return;
        QSqlQuery q(sql());
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name)) {
            m_doomed = true;
            m_doomedByDeadlock = deadlock(q.lastError());
            return;
        }
        if (backend() == Backend::SQLite)
            q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        return;
    }
    endTransaction(false);
}

bool Database::popJoined()
{
    if (m_joined.empty())
        return false;
    const bool joined = m_joined.back();
    m_joined.pop_back();
    return joined;
}

void Database::endTransaction(bool commit)
{
    Q_ASSERT(!commit);
    m_transactionDepth = 0;
    m_doomed = false;
    m_doomedByDeadlock = false;
    m_doomedByFailure = false;
    m_joined.clear();
    if (backend() == Backend::SQLite) {
        QSqlQuery q(sql());
        q.exec(QStringLiteral("ROLLBACK"));
    } else if (!m_lost) {
        // A lost connection is not waited on again: the server rolls back with it.
        sql().rollback();
    }
    closeSessionState();
}

QString Database::readCommittedStatement()
{
    return QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
}

QString Database::closingStatement() const
{
    if (m_namedLocks && m_readCommitted)
        return QStringLiteral(
            "SET @zup_blocchi = RELEASE_ALL_LOCKS(), SESSION tx_isolation = 'REPEATABLE-READ'");
    if (m_namedLocks)
        return QStringLiteral("DO RELEASE_ALL_LOCKS()");
    if (m_readCommitted)
        return QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'");
    return QString();
}

void Database::closeSessionState()
{
    m_lockedSeries.clear();
    const QString statement = closingStatement();
    m_namedLocks = m_readCommitted = false;
    if (statement.isEmpty() || m_lost)
        return;
    QSqlQuery q(sql());
    q.exec(statement);
}

QString Database::seriesLockStatement(const QString &series)
{
    // Lock names are server-wide and at most 64 characters: the database as the server names it
    // (the same through ODBC and directly) and the series, hashed here as
    // CONCAT('zup/', SHA1(CONCAT(DATABASE(), '/', series))) would on the server, so that the
    // statement holds no text of the series.
    if (m_serverDatabase.isEmpty())
        throw DbError(QStringLiteral("Blocco di una serie senza un database sul server: ") + series);
    const QByteArray name = QCryptographicHash::hash((m_serverDatabase + QLatin1Char('/') + series).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex();
    return QStringLiteral("SELECT GET_LOCK('zup/%1', %2)")
        .arg(QLatin1String(name))
        .arg(qMax(1, params().lockWaitSeconds));
}

void Database::takeSeriesLock(QSqlQuery &q, const QString &series, const QString &statement)
{
    const QVariant got = q.next() ? q.value(0) : QVariant();
    if (got.isNull() || got.toInt() != 1)
        throw DbError::busy(notSavedBusy(), statement, QStringLiteral("Database::lockSeries"));
    m_lockedSeries.insert(series);
}

void Database::lockSeries(const QString &series)
{
    if (!inTransaction())
        throw DbError(QStringLiteral("Blocco di una serie fuori da una transazione: ") + series);
    if (backend() == Backend::SQLite || m_lockedSeries.contains(series))
        return; // SQLite: the transaction holds the archive's write lock since it began
    m_namedLocks = true;
    try {
        const QString statement = seriesLockStatement(series);
        aboutToRun(statement);
        QSqlQuery q(sql());
        if (!q.exec(statement))
            throw busyError(q.lastError(), statement, QStringLiteral("Database::lockSeries"), true);
        takeSeriesLock(q, series, statement);
    } catch (const DbError &) {
        m_doomed = true;
        throw;
    }
}

void Database::beginNumbering(const QString &series, Nesting nesting)
{
    if (m_transactionDepth > 0 || backend() != Backend::MariaDB) {
        beginTransaction(TransactionMode::Numbering, nesting);
        try {
            lockSeries(series);
        } catch (const DbError &) {
            rollback();
            throw;
        }
        return;
    }
    // The isolation, the transaction and its lock in one round trip: the server runs each
    // statement only after the one before it succeeded, and each result is read in turn.
    beforeWrite();
    const QString isolation = readCommittedStatement();
    const QString statement = seriesLockStatement(series);
    aboutToRun(isolation);
    aboutToRun(statement);
    QSqlQuery q(sql());
    if (!q.exec(isolation + QStringLiteral("; START TRANSACTION; ") + statement)) {
        // Nothing ran on a lost connection: it is opened again and the whole begins there.
        if (!recoverConnection(q.lastError(), isolation, true) ||
            !q.exec(isolation + QStringLiteral("; START TRANSACTION; ") + statement))
            throw busyError(q.lastError(), isolation, QStringLiteral("Database::beginTransaction"), true);
    }
    m_readCommitted = true;
    if (!q.nextResult())
        beginFailed(q.lastError());
    began();
    m_namedLocks = true;
    try {
        if (!q.nextResult())
            throw busyError(q.lastError(), statement, QStringLiteral("Database::lockSeries"), true);
        takeSeriesLock(q, series, statement);
    } catch (const DbError &) {
        endTransaction(false);
        throw;
    }
}

void Database::rebuildTextIndexes()
{
    if (backend() != Backend::SQLite)
        return;
    beforeWrite();
    QSqlQuery q(sql());
    for (const QString &statement :
         {QStringLiteral("REINDEX NOCASE"), QStringLiteral("PRAGMA user_version = %1").arg(textOrderMark())})
        if (!q.exec(statement))
            throw busyError(q.lastError(), statement, QStringLiteral("Database::rebuildTextIndexes"),
                            inTransaction());
}

QString Database::lockingReadClause() const
{
    return backend() == Backend::SQLite ? QString() : QStringLiteral(" FOR UPDATE");
}

void Database::reconnect(bool restored)
{
    m_lost = true;
    if (m_reconnecting)
        throw DbError(QStringLiteral("Il collegamento con il server dell'archivio si è interrotto."));
    // The server driver holds each open result whole: read what the data sets still lack before
    // their cursors go with the old connection (a statement their reading runs fails meanwhile).
    m_reconnecting = true;
    try {
        readPendingRows();
    } catch (const DbError &) {
        // a cursor the lost connection broke: its data set keeps the rows it has
    }
    m_reconnecting = false;
    m_prepared.clear();
    m_lockedSeries.clear();
    m_namedLocks = m_readCommitted = false;
    QSqlDatabase s = sql();
    s.close();
    setServerTimeouts(s, m_params);
    QElapsedTimer connecting;
    connecting.start();
    // The whole connect wait spent: the server is there but does not answer.
    const auto message = [&] {
        return connecting.elapsed() >= qMax(1, m_params.connectTimeoutSeconds) * 1000LL - 250
                   ? notAnsweringMessage()
                   : unreachableMessage();
    };
    if (!s.open())
        throw DbError::connectionLost(message(), s.lastError(), QString());
    try {
        m_serverDatabase = startServerSession(s, m_params, m_thread);
    } catch (const DbError &e) {
        s.close();
        if (e.isConnectionLost())
            throw DbError::connectionLost(
                message(), QSqlError(e.driverText(), QString(), QSqlError::ConnectionError, e.nativeCode()),
                QString());
        throw;
    }
    m_lost = false;
    if (m_abandonedThread != 0)
        m_abandonedFound = killThread(m_abandonedThread);
    if (restored)
        writeLog(QStringLiteral("Archivio %1: collegamento con il server ripristinato.").arg(m_name));
}

bool Database::killThread(qint64 thread)
{
    // A user ends its own threads without any privilege; "Unknown thread": it has ended already.
    QSqlQuery q(sql());
    return q.exec(QStringLiteral("KILL CONNECTION %1").arg(thread));
}

bool Database::threadRunning(qint64 thread, bool &answered)
{
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    answered = q.exec(QStringLiteral("SHOW PROCESSLIST"));
    while (answered && q.next())
        if (q.value(0).toLongLong() == thread)
            return true;
    return false;
}

Database::Abandoned Database::endAbandonedConnection()
{
    if (backend() == Backend::SQLite || m_abandonedThread == 0)
        return Abandoned::None;
    try {
        if (m_lost)
            reconnect();
        else
            m_abandonedFound = killThread(m_abandonedThread);
    } catch (const DbError &) {
        return Abandoned::NotAnswering;
    }
    // Until its thread has left the process list the server may still end its statement or its
    // commit (or undo it), holding its locks.
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        bool answered = false;
        if (!threadRunning(m_abandonedThread, answered)) {
            if (!answered) {
                m_lost = true;
                return Abandoned::NotAnswering;
            }
            m_abandonedThread = 0;
            return Abandoned::Ended;
        }
        if (waiting.elapsed() >= answerTimeout(m_params) * 1000LL)
            return Abandoned::StillUndoing;
        QThread::msleep(100);
    }
}

void Database::setReadTimeout(int seconds)
{
    if (m_params.readTimeoutSeconds == seconds)
        return;
    m_params.readTimeoutSeconds = seconds;
    if (backend() != Backend::SQLite && m_transactionDepth == 0)
        reconnect(false);
}

QString Database::givenUpMessage(Abandoned ended, bool transaction, bool onlyReads) const
{
    if (ended == Abandoned::NotAnswering) {
        if (transaction)
            return QStringLiteral("Il server dell'archivio non risponde: i dati non sono stati salvati. "
                                  "Controllare che il server sia acceso e funzionante, poi ripetere "
                                  "l'operazione.");
        if (onlyReads)
            return notAnsweringMessage();
        return QStringLiteral("Il server dell'archivio non risponde: l'operazione potrebbe essere stata "
                              "eseguita comunque. Controllare se è stata eseguita prima di ripeterla.");
    }
    // The server answers: the statement outlasted the wait and was stopped there.
    QString message;
    if (onlyReads && !transaction)
        message = QStringLiteral("Il server dell'archivio non ha risposto entro l'attesa: la lettura è stata "
                                 "interrotta.");
    else if (transaction || m_abandonedFound)
        message =
            QStringLiteral("Il server dell'archivio non ha risposto entro l'attesa: l'operazione è stata "
                           "interrotta e i dati non sono stati salvati.");
    else
        // The statement had ended on its own before it could be stopped.
        message = QStringLiteral("Il server dell'archivio non ha risposto entro l'attesa: l'operazione "
                                 "potrebbe essere stata eseguita comunque. Controllare se è stata eseguita "
                                 "prima di ripeterla.");
    if (ended == Abandoned::StillUndoing)
        message +=
            QStringLiteral(" Il server sta ancora annullando il lavoro interrotto: le altre postazioni "
                           "potrebbero dover attendere che finisca.");
    return message;
}

bool Database::recoverConnection(const QSqlError &error, const QString &statement, bool mayRunAgain,
                                 bool timedOut)
{
    if (backend() == Backend::SQLite)
        return false;
    // A failure without an error (ODBC on a connection it lost) is checked on the server.
    if (!lostConnection(error) && (error.isValid() || connectionAlive()))
        return false;
    if (timedOut) {
        // The statement given up on may go on running on the server, holding its locks: its
        // connection is ended there first, when the server answers a new one.
        m_lost = true;
        m_abandonedThread = m_thread;
        m_abandonedFound = false;
        const bool transaction = m_transactionDepth > 0;
        if (transaction) {
            m_doomed = true;
            m_doomedByFailure = true;
        }
        const Abandoned ended = endAbandonedConnection();
        throw DbError::connectionLost(givenUpMessage(ended, transaction, mayRunAgain), error, statement);
    }
    if (m_transactionDepth > 0) {
        // The server rolled the transaction back with the connection.
        m_lost = true;
        m_doomed = true;
        m_doomedByFailure = true;
        throw DbError::connectionLost(
            QStringLiteral(
                "Il collegamento con il server dell'archivio si è interrotto: i dati non sono stati "
                "salvati. Ripetere l'operazione."),
            error, statement);
    }
    reconnect();
    if (mayRunAgain)
        return true;
    throw DbError::connectionLost(
        QStringLiteral(
            "Il collegamento con il server dell'archivio si è interrotto durante l'operazione ed è "
            "stato ripristinato: controllare se l'operazione è stata eseguita prima di ripeterla."),
        error, statement);
}

void Database::noteFailure(const DbError &error)
{
    if (error.isConnectionLost() && backend() != Backend::SQLite)
        m_lost = true;
    if (error.isBusy() && inTransaction()) {
        m_doomed = true;
        m_doomedByDeadlock = m_doomedByDeadlock || error.isDeadlock();
    }
}

bool Database::metadata(QSqlQuery &q, const QString &statement) const
{
    // A lost connection is opened again here too: an outage never reads as "no such table".
    auto *self = const_cast<Database *>(this);
    if (m_lost && m_transactionDepth == 0)
        self->reconnect();
    if (q.exec(statement))
        return true;
    return self->recoverConnection(q.lastError(), statement, true) && q.exec(statement);
}

QStringList Database::tables() const
{
    if (!m_tables.isEmpty())
        return m_tables;
    if (backend() == Backend::SQLite) {
        m_tables = sql().tables(QSql::Tables);
    } else {
        QSqlQuery q(sql());
        if (metadata(
                q, QStringLiteral(
                       "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_TYPE = 'BASE TABLE'")))
            while (q.next())
                m_tables << q.value(0).toString();
    }
    return m_tables;
}

bool Database::hasTable(const QString &table) const
{
    for (const QString &t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::columns(const QString &table) const
{
    const QString key = table.toUpper();
    auto it = m_columns.constFind(key);
    if (it != m_columns.constEnd())
        return *it;
    QStringList cols;
    if (hasTable(table)) {
        QString actual = table;
        for (const QString &t : tables())
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                actual = t;
        if (backend() == Backend::SQLite) {
            const QSqlRecord rec = sql().record(actual);
            for (int i = 0; i < rec.count(); ++i)
                cols << rec.fieldName(i);
        } else {
            QSqlQuery q(sql());
            if (metadata(
                    q,
                    QStringLiteral(
                        "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_NAME = %1 ORDER BY ORDINAL_POSITION")
                        .arg(textLiteral(actual))))
                while (q.next())
                    cols << q.value(0).toString();
        }
    }
    m_columns.insert(key, cols);
    return cols;
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    for (const QString &c : columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace
{

// Reads a declared type: "VARCHAR(80) COLLATE NOCASE", "INT", "DECIMAL(10,2)", "DOUBLE", ...
void readDeclaredType(ColumnInfo &c, const QString &declared)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?"));
    const auto m = re.match(declared);
    const QString t = m.captured(1).toUpper();
    const int a = m.captured(2).toInt(), b = m.captured(3).toInt();
    const bool unsignedType = declared.contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    auto range = [&](qint64 lo, qint64 hi, qint64 uhi) {
        c.kind = ColumnInfo::Kind::Integer;
        c.minimum = unsignedType ? 0 : lo;
        c.maximum = unsignedType ? uhi : hi;
    };
    if (t.contains(QLatin1String("CHAR")) || t == QLatin1String("TEXT") ||
        t.endsWith(QLatin1String("TEXT")) || t == QLatin1String("MEMO")) {
        c.kind = ColumnInfo::Kind::Text;
        if (t.contains(QLatin1String("CHAR")))
            c.length = a;
        else if (t == QLatin1String("TINYTEXT"))
            c.length = 255;
        else if (t == QLatin1String("TEXT") && declared.contains(QLatin1Char('(')))
            c.length = a;
    } else if (t == QLatin1String("TINYINT")) {
        range(-128, 127, 255);
    } else if (t == QLatin1String("SMALLINT") || t == QLatin1String("BOOLEAN") || t == QLatin1String("BIT")) {
        range(-32768, 32767, 65535);
    } else if (t == QLatin1String("MEDIUMINT")) {
        range(-8388608, 8388607, 16777215);
    } else if (t == QLatin1String("BIGINT")) {
        range(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
              std::numeric_limits<qint64>::max());
    } else if (t == QLatin1String("INT") || t == QLatin1String("INTEGER") || t == QLatin1String("LONG")) {
        // The server's INT: an SQLite INTEGER holds what the same column holds there.
        range(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
              std::numeric_limits<quint32>::max());
    } else if (t == QLatin1String("DECIMAL") || t == QLatin1String("NUMERIC")) {
        c.kind = ColumnInfo::Kind::Decimal;
        c.precision = a > 0 ? a : 10;
        c.scale = b;
    } else if (t == QLatin1String("DOUBLE") || t == QLatin1String("FLOAT") || t == QLatin1String("REAL") ||
               t == QLatin1String("CURRENCY")) {
        c.kind = ColumnInfo::Kind::Real;
    } else if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE") ||
               t == QLatin1String("TIMESTAMP")) {
        c.kind = ColumnInfo::Kind::DateTime;
    }
}

// A column's default as the schema writes it: a number, TRUE/FALSE, or quoted text.
QVariant readDefault(const QVariant &declared)
{
    if (declared.isNull())
        return QVariant();
    QString t = declared.toString().trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n;
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return t;
}

} // namespace

QString Database::exactlyEquals(const QString &column, const QVariant &value, QVariantList &values) const
{
    if (isNullValue(value))
        return column + QStringLiteral(" IS NULL");
    values << value;
    const int type = value.typeId();
    const bool text = type == QMetaType::QString;
    const bool date = type == QMetaType::QDate || type == QMetaType::QDateTime;
    // Text: first as the column compares (its index finds the row), then byte for byte.
    if (text)
        values << value;
    if (backend() == Backend::SQLite) {
        if (text)
            return QLatin1Char('(') + column + QStringLiteral(" = ? AND ") + column +
                   QStringLiteral(" = ? COLLATE BINARY)");
        if (date)
            return QStringLiteral("datetime(") + column + QStringLiteral(") = datetime(?)");
        return column + QStringLiteral(" = ?");
    }
    if (!text)
        return column + QStringLiteral(" = ") + placeholder(value);
    const QString mark =
        backend() == Backend::ODBC ? QStringLiteral("CONVERT(? USING utf8mb4)") : QStringLiteral("?");
    return QLatin1Char('(') + column + QStringLiteral(" = ") + placeholder(value) +
           QStringLiteral(" AND BINARY ") + column + QStringLiteral(" = BINARY ") + mark + QLatin1Char(')');
}

int countRows(Database &db, const QString &statement, const QVariantList &values)
{
    db.aboutToRun(statement);
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    db.run(&q, statement, values, true);
    return q.next() ? q.value(0).toInt() : 0;
}

int updateChanged(Database &db, const QString &table, const QStringList &keyColumns, const QVariantMap &read,
                  const QVariantMap &edited, const QStringList &relative,
                  const QHash<QString, QString> &labels)
{
    QString assignments, changed;
    QVariantList set, where;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
        const QString &c = it.key();
        if (keyColumns.contains(c, Qt::CaseInsensitive) || sameFieldValue(it.value(), read.value(c)))
            continue;
        const QString column = db.quoteIdentifier(c);
        if (!assignments.isEmpty())
            assignments += QStringLiteral(", ");
        if (relative.contains(c, Qt::CaseInsensitive)) {
            // Changed by others too: by the difference from what was read.
            assignments += column + QStringLiteral(" = COALESCE(") + column + QStringLiteral(", 0) + ?");
            set << it.value().toDouble() - read.value(c).toDouble();
            continue;
        }
        if (const ColumnInfo *info = db.column(table, c))
            checkColumnValue(*info, it.value(), labels.value(c.toUpper()));
        assignments += column + QStringLiteral(" = ") + db.placeholder(it.value());
        set << it.value();
        changed += QStringLiteral(" AND ") + db.exactlyEquals(column, read.value(c), where);
    }
    QString cond;
    QVariantList keys;
    for (const QString &k : keyColumns) {
        if (!cond.isEmpty())
            cond += QStringLiteral(" AND ");
        cond += db.exactlyEquals(db.quoteIdentifier(k), read.value(k), keys);
    }
    const QString quoted = db.quoteIdentifier(table);
    int n = 0;
    if (!assignments.isEmpty())
        n = db.execPrepared(QStringLiteral("UPDATE ") + quoted + QStringLiteral(" SET ") + assignments +
                                QStringLiteral(" WHERE ") + cond + changed,
                            set + keys + where, true);
    // MariaDB counts the rows it changed: one found but left as it was is no conflict.
    if (n == 0 && countRows(db,
                            QStringLiteral("SELECT COUNT(*) FROM ") + quoted + QStringLiteral(" WHERE ") +
                                cond + changed,
                            keys + where) == 0)
        throw DbError::conflict(QStringLiteral("UPDATE ") + table);
    return n;
}

QVector<ColumnInfo> Database::columnInfo(const QString &table) const
{
    const QString key = table.toUpper();
    auto it = m_columnInfo.constFind(key);
    if (it != m_columnInfo.constEnd())
        return *it;
    QVector<ColumnInfo> out;
    QString actual = table;
    for (const QString &t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            actual = t;
    QSqlQuery q(sql());
    if (backend() == Backend::SQLite) {
        int keyColumns = 0;
        if (q.exec(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(actual) + QLatin1Char(')'))) {
            while (q.next()) {
                ColumnInfo c;
                c.name = q.value(1).toString();
                readDeclaredType(c, q.value(2).toString());
                if (c.kind == ColumnInfo::Kind::Text && c.length > 0 && schemaTextSize())
                    c.length = std::max(c.length, schemaTextSize()(actual, c.name));
                c.notNull = q.value(3).toInt() != 0;
                c.hasDefault = !q.value(4).isNull();
                c.defaultValue = readDefault(q.value(4));
                if (q.value(5).toInt() > 0) {
                    ++keyColumns;
                    c.autoIncrement = q.value(2).toString().trimmed().compare(QLatin1String("INTEGER"),
                                                                              Qt::CaseInsensitive) == 0;
                }
                out << c;
            }
        }
        // Only a key of one INTEGER column numbers itself (the rowid).
        if (keyColumns != 1)
            for (ColumnInfo &c : out)
                c.autoIncrement = false;
    } else if (metadata(q,
                        QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA "
                                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                       "TABLE_NAME = %1 ORDER BY ORDINAL_POSITION")
                            .arg(textLiteral(actual)))) {
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            readDeclaredType(c, q.value(1).toString());
            c.notNull = q.value(2).toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
            // MariaDB writes a column without default as NULL (the word) or as a null value.
            const QVariant dflt = q.value(3);
            c.hasDefault =
                !dflt.isNull() && dflt.toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0;
            if (c.hasDefault)
                c.defaultValue = readDefault(dflt);
            c.autoIncrement =
                q.value(4).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
            out << c;
        }
    }
    m_columnInfo.insert(key, out);
    return out;
}

void setSchemaTextSize(std::function<int(const QString &table, const QString &column)> size)
{
    schemaTextSize() = std::move(size);
}

const ColumnInfo *Database::column(const QString &table, const QString &column) const
{
    columnInfo(table);
    auto it = m_columnInfo.constFind(table.toUpper());
    if (it == m_columnInfo.constEnd())
        return nullptr;
    for (const ColumnInfo &c : *it)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void checkColumnValue(const ColumnInfo &column, const QVariant &value, const QString &label)
{
    if (value.isNull() || !value.isValid())
        return;
    const QString name = label.isEmpty() ? column.name : label;
    auto refuse = [&](const QString &reason) {
        throw DbError::invalidValue(invalidValueMessage(name, reason));
    };
    const int type = value.typeId();
    const bool text = type == QMetaType::QString || type == QMetaType::QByteArray;
    switch (column.kind) {
    case ColumnInfo::Kind::Text:
        if (column.length > 0) {
            // Characters, not UTF-16 units: a text no longer in units than the column fits.
            qsizetype n = 0;
            if (type == QMetaType::QString) {
                const QString &t = *static_cast<const QString *>(value.constData());
                n = t.size() <= column.length ? t.size() : t.toUcs4().size();
            } else if (text || type == QMetaType::Int || type == QMetaType::LongLong ||
                       type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Double) {
                // A number is stored as its text.
                n = value.toString().toUcs4().size();
            }
            if (n > column.length)
                refuse(QStringLiteral("al massimo %1 caratteri").arg(column.length));
        }
        break;
    case ColumnInfo::Kind::Integer: {
        qint64 n = 0;
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || d != std::trunc(d))
                refuse(QStringLiteral("non è un numero intero"));
            if (d < double(column.minimum) || d > double(column.maximum))
                refuse(QStringLiteral("deve essere tra %1 e %2").arg(column.minimum).arg(column.maximum));
            n = qint64(d);
        } else if (type == QMetaType::Bool) {
            n = value.toBool() ? 1 : 0;
        } else if (text) {
            bool ok = false;
            n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                refuse(QStringLiteral("non è un numero intero"));
        } else if (type == QMetaType::ULongLong) {
            const quint64 u = value.toULongLong();
            if (u > quint64(column.maximum))
                refuse(QStringLiteral("deve essere tra %1 e %2").arg(column.minimum).arg(column.maximum));
            n = qint64(u);
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                refuse(QStringLiteral("non è un numero intero"));
        }
        if (n < column.minimum || n > column.maximum)
            refuse(QStringLiteral("deve essere tra %1 e %2").arg(column.minimum).arg(column.maximum));
        break;
    }
    case ColumnInfo::Kind::Real:
    case ColumnInfo::Kind::Decimal: {
        bool ok = true;
        double d = 0;
        if (text)
            d = value.toString().trimmed().toDouble(&ok);
        else
            d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            refuse(QStringLiteral("non è un numero"));
        if (column.kind == ColumnInfo::Kind::Decimal) {
            const int digits = column.precision - column.scale;
            if (std::fabs(d) >= std::pow(10.0, digits))
                refuse(QStringLiteral("al massimo %1 cifre intere").arg(digits));
        }
        break;
    }
    case ColumnInfo::Kind::DateTime:
        if (type == QMetaType::QDate) {
            if (!value.toDate().isValid())
                refuse(QStringLiteral("non è una data valida"));
        } else if (type == QMetaType::QDateTime) {
            if (!value.toDateTime().isValid())
                refuse(QStringLiteral("non è una data valida"));
        } else if (text) {
            const QString t = value.toString().trimmed();
            bool good = false;
            for (const char *f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz",
                                  "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-dd"})
                good = good || QDateTime::fromString(t, QString::fromLatin1(f)).isValid();
            if (!good)
                refuse(QStringLiteral("non è una data valida"));
        }
        if (column.kind == ColumnInfo::Kind::DateTime) {
            const QDate d = type == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
            if (d.isValid() && (d.year() < 1000 || d.year() > 9999))
                refuse(QStringLiteral("l'anno deve essere tra 1000 e 9999"));
        }
        break;
    case ColumnInfo::Kind::Other:
        break;
    }
}

QStringList Database::primaryKey(const QString &table) const
{
    const QString key = table.toUpper();
    auto it = m_keys.constFind(key);
    if (it != m_keys.constEnd())
        return *it;
    QStringList cols;
    QString actual = table;
    for (const QString &t : tables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            actual = t;
    if (backend() == Backend::SQLite) {
        // table_info lists key columns with their position in the key.
        QSqlQuery q(sql());
        if (q.exec(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(actual) + QLatin1Char(')'))) {
            QMap<int, QString> ordered;
            while (q.next())
                if (q.value(5).toInt() > 0)
                    ordered.insert(q.value(5).toInt(), q.value(1).toString());
            cols = ordered.values();
        }
    } else {
        QSqlQuery q(sql());
        if (metadata(q,
                     QStringLiteral(
                         "SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = %1 AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY "
                         "ORDINAL_POSITION")
                         .arg(textLiteral(actual))))
            while (q.next())
                cols << q.value(0).toString();
    }
    m_keys.insert(key, cols);
    return cols;
}

QSet<QString> Database::yesNoColumns() const
{
    if (m_yesNo)
        return *m_yesNo;
    QSet<QString> yes, other;
    QSqlQuery q(sql());
    const bool ok =
        backend() == Backend::SQLite
            ? q.exec(QStringLiteral("SELECT p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                                    "WHERE m.type = 'table'"))
            : metadata(q, QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
                                         "WHERE TABLE_SCHEMA = DATABASE()"));
    while (ok && q.next()) {
        const QString type = q.value(1).toString().toUpper();
        const bool flag = backend() == Backend::SQLite
                              ? type.startsWith(QLatin1String("BOOL")) || type == QLatin1String("YESNO") ||
                                    type == QLatin1String("BIT")
                              : type == QLatin1String("SMALLINT") || type == QLatin1String("TINYINT") ||
                                    type == QLatin1String("BIT");
        (flag ? yes : other).insert(q.value(0).toString().toUpper());
    }
    m_yesNo = yes.subtract(other);
    return *m_yesNo;
}

void Database::dropReadersAndPrepared()
{
    // A reader keeps the table layout it last read, and SQLite recompiling a "SELECT *" there with
    // more columns than Qt prepared for corrupts the row: idle readers close now, busy ones when
    // they are released.
    for (const QString &reader : QStringList(m_readers))
        if (m_readersInUse.contains(reader))
            m_staleReaders.insert(reader);
        else
            dropReader(reader);
    m_prepared.clear();
}

void Database::invalidateStructure()
{
    dropReadersAndPrepared();
    forgetColumns();
}

void Database::invalidateTable(const QString &table)
{
    dropReadersAndPrepared();
    forgetColumns(table);
}

QString Database::quoteIdentifier(const QString &identifier) const
{
    if (backend() == Backend::SQLite) {
        QString s = identifier;
        return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    QString s = identifier;
    return QLatin1Char('`') + s.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

Transaction::Transaction(Database &db, TransactionMode mode, Nesting nesting) : m_db(db)
{
    m_db.beginTransaction(mode, nesting);
}

Transaction::Transaction(Database &db, const QString &series, Nesting nesting) : m_db(db)
{
    m_db.beginNumbering(series, nesting);
}

LongStatements::LongStatements(Database &db) : m_db(db), m_readTimeout(db.params().readTimeoutSeconds)
{
    m_db.setReadTimeout(qMax(m_readTimeout, kLongReadTimeoutSeconds));
}

LongStatements::~LongStatements()
{
    try {
        m_db.setReadTimeout(m_readTimeout);
    } catch (const DbError &) {
        // the connection is opened again, with its usual wait, by the next statement
    }
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_db.commit();
}

} // namespace db
