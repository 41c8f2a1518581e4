#pragma once
// A named database connection (the stand-in of a BDE database): SQLite file, MariaDB
// directly (QMYSQL) or through an ODBC source (QODBC).

#include "platform/db/row_reader.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace db
{

enum class Backend { SQLite, MariaDB, ODBC };

class DataSet;

// How long a statement waits for a lock that another workstation holds before it fails.
inline constexpr int kDefaultLockWaitSeconds = 10;

// How long a server connection waits for the server before the connection is taken as lost: to
// connect, and for each answer to a statement (or each send of one); a server that stops
// answering never freezes the program. The answer's wait is well above the lock wait plus the
// longest statement of a season's work (half a second measured); one-off long work (the schema
// upgrade) runs under LongStatements.
inline constexpr int kDefaultConnectTimeoutSeconds = 10;
inline constexpr int kDefaultReadTimeoutSeconds = 30;
inline constexpr int kLongReadTimeoutSeconds = 3600;

// The collation of text on MariaDB: ignores case, not accents; no trailing-blank padding;
// every character (4-byte ones too) equal only to itself.
inline constexpr const char *kMariaDbCollation = "utf8mb4_uca1400_nopad_as_ci";

class Database;

// A column as the database declares it.
struct ColumnInfo {
    enum class Kind { Text, Integer, Real, Decimal, DateTime, Other };
    QString name;
    Kind kind = Kind::Other;
    int length = 0;     // Text: characters it holds (0: no limit)
    qint64 minimum = 0; // Integer: the range
    qint64 maximum = 0;
    int precision = 0; // Decimal: digits and decimals
    int scale = 0;
    bool notNull = false;
    bool hasDefault = false;
    QVariant defaultValue; // as the schema gives it (a number, or text)
    bool autoIncrement = false;
    // A cleared field of this column is written by leaving it to the column (its key numbering
    // itself, a not-null column, a numeric default such as the 0 of flags and quantities).
    bool takesItsDefault() const
    {
        const int type = defaultValue.typeId();
        return autoIncrement || notNull ||
               (hasDefault &&
                (type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Int));
    }
};

// A bound value's column: the value at `mark` among a statement's values is assigned to the
// column (checked whole) or compared with it (checked for its type only).
struct BoundColumn {
    int mark = 0;
    ColumnInfo column;
    bool assigned = true;
};

// The size the program's schema gives a text column (0: none known). SQLite does not limit a
// text's length, so an older SQLite archive may declare a text smaller than the schema has made
// it since: its values are checked against the larger. Set by the program; none by default.
void setSchemaTextSize(std::function<int(const QString &table, const QString &column)> size);

// The message of a value that does not fit its column (label: what the form shows, else the
// column's name).
QString invalidValueMessage(const QString &label, const QString &reason);
// Throws DbError with that message when value is not of the column's type or does not fit it;
// nothing is cut, rounded or clamped. A null passes (the database checks NOT NULL).
// (isInvalidValue())
void checkColumnValue(const ColumnInfo &column, const QVariant &value, const QString &label = QString());

// The message of a save that found its row changed or deleted by another workstation.
QString conflictMessage();
// The message of such a save when the window read the stored row again and put what its user
// typed back on it: nothing was written, "Salva" writes it.
QString reappliedConflictMessage();
// The same where the user chose to keep the other workstation's values of the fields both changed.
QString reappliedKeepingTheirsConflictMessage();

// Runs a statement written for the backend with positional values; the first column of its
// first row as a number (0 when none).
int countRows(Database &db, const QString &statement, const QVariantList &values);

// A card's save of one row read earlier: writes the fields of `edited` that differ from `read`,
// only where the row (found by its key as read) still holds the read values of those fields;
// the columns in `relative` (stock, counters) by the difference instead, whatever they hold now.
// Values are checked against their columns (labels by upper-case column name). Throws DbError
// (isConflict()) when the row was changed or deleted meanwhile; nothing is written then.
int updateChanged(Database &db, const QString &table, const QStringList &keyColumns, const QVariantMap &read,
                  const QVariantMap &edited, const QStringList &relative = {},
                  const QHash<QString, QString> &labels = {});

struct ConnectionParams {
    Backend backend = Backend::SQLite;
    QString file;     // SQLite: the database file
    QString dsn;      // ODBC: the data source name
    QString host;     // MariaDB
    int port = 3306;  // MariaDB
    QString database; // MariaDB / ODBC: database (schema) name
    QString user;
    QString password;
    int lockWaitSeconds = kDefaultLockWaitSeconds;
    int connectTimeoutSeconds = kDefaultConnectTimeoutSeconds; // MariaDB / ODBC
    // MariaDB / ODBC: also the write's; never below lockWaitSeconds + 1.
    int readTimeoutSeconds = kDefaultReadTimeoutSeconds;
};

// Default: the backend's own isolation (MariaDB REPEATABLE READ). Numbering: for a transaction
// that reads the last number of a series under lockSeries and writes the next one: every read
// sees what other workstations committed before it (MariaDB READ COMMITTED for this
// transaction). RowLocked: the same isolation, for a unit that serialises itself on the rows it
// locks first; its locking reads take no gap locks, so inserts of other workstations into the
// ranges it read do not wait on it (nor deadlock with it). On SQLite every transaction holds the
// write lock from its start.
enum class TransactionMode { Default, Numbering, RowLocked };

// How a transaction begun inside another one nests: as a savepoint (its rollback undoes its own
// work, and the outer transaction goes on), or joined to the outer one without a savepoint, for a
// unit whose caller rolls back whole on any failure: ending it without a commit dooms the outer
// transaction (every later statement and the commit fail, nothing of it is stored).
enum class Nesting { Savepoint, Joined };

// Where the data layer writes what an operator should know (a journal fallback); qWarning
// until the program sets its log.
void setLogSink(std::function<void(const QString &)> sink);

// A failed statement: the database's message, the statement and where it ran.
class DbError : public std::runtime_error
{
  public:
    DbError(const QSqlError &error, const QString &statement, const QString &where = QString());
    DbError(const QString &message, const QString &statement = QString(), const QString &where = QString());
    // An error of a lock held elsewhere past the wait (isBusy()); cause: the driver's error.
    static DbError busy(const QString &message, const QString &statement = QString(),
                        const QString &where = QString(), bool deadlock = false,
                        const QSqlError &cause = QSqlError());
    // The error with a sentence put before its message (what became of the data): the driver's
    // code and text and a lost connection kept.
    DbError prefixed(const QString &sentence) const;
    // The same error (its kind, code and driver's text kept) with the window's own message.
    DbError withMessage(const QString &message) const;

    // The message; a pending question (setPendingMessage) is asked first.
    QString message() const;
    QString statement() const { return m_statement; }
    QString where() const { return m_where; }
    QString nativeCode() const { return m_native; }
    // The exception's class, as the error records report it.
    QString className() const { return QStringLiteral("EDBEngineError"); }
    // True when the statement broke a unique or primary key.
    bool isDuplicateKey() const { return m_duplicate; }
    // True when another connection held a lock past the wait (SQLite busy, MariaDB lock wait
    // timeout or deadlock).
    bool isBusy() const { return m_busy; }
    // True when the server broke a deadlock by rolling this connection's transaction back.
    bool isDeadlock() const { return m_deadlock; }
    // True when a save found its row changed or deleted by another workstation (nothing written).
    bool isConflict() const { return m_conflict; }
    // message: what the window did about it (conflictMessage() when empty).
    static DbError conflict(const QString &statement = QString(), const QString &where = QString(),
                            const QString &message = QString());
    // With isConflict(): the row acted on is no longer stored (a delete that found nothing).
    bool isRowGone() const { return m_rowGone; }
    DbError withRowGone() const
    {
        DbError e = *this;
        e.m_rowGone = true;
        return e;
    }
    // A message that waits for a question to the user: asked when the message is first read
    // outside a transaction (so the box that shows it comes after the question and says what the
    // answer did); `ask` returns the message, or nothing while it cannot ask yet. Copies of the
    // error share the answer.
    void setPendingMessage(std::function<std::optional<QString>()> ask);
    // True when a value did not fit its column (refused before it was written, or by the server).
    bool isInvalidValue() const { return m_invalid; }
    static DbError invalidValue(const QString &message, const QString &statement = QString());
    // True when the connection to the server was lost, or the server could not be reached.
    bool isConnectionLost() const { return m_lost; }
    // An Italian message about a lost connection (the driver's text kept apart, for the log).
    static DbError connectionLost(const QString &message, const QSqlError &error, const QString &statement);
    // The connection lost after a commit was sent: the server may have stored the data; the
    // message says to check before repeating (isConnectionLost() and isCommitInDoubt()).
    static DbError commitInDoubt(const QSqlError &error);
    bool isCommitInDoubt() const { return m_inDoubt; }
    // The driver's own text (message() puts an Italian sentence before it).
    QString driverText() const { return m_driverText; }

  private:
    struct PendingMessage {
        std::function<std::optional<QString>()> ask;
        std::optional<QString> message;
        bool asking = false;
    };
    QString m_message;
    std::shared_ptr<PendingMessage> m_pending;
    QString m_driverText;
    QString m_statement;
    QString m_where;
    QString m_native;
    bool m_lost = false;
    bool m_inDoubt = false;
    bool m_duplicate = false;
    bool m_busy = false;
    bool m_deadlock = false;
    bool m_conflict = false;
    bool m_rowGone = false;
    bool m_invalid = false;
};

// An error of the database as the user reads it: when another workstation held a lock past
// the wait, an Italian message saying so (and, inside a transaction, that the data were not
// saved); otherwise the database's own error.
DbError busyError(const QSqlError &error, const QString &statement, const QString &where, bool inTransaction);
bool isBusyError(const QSqlError &error);
// A random pause of a few tens of milliseconds, longer at each attempt.
void pauseAfterDeadlock(int attempt);

// True when a database error is a duplicate key on any backend.
bool isDuplicateKeyError(const QSqlError &error);
// True when a server error says the connection is lost or the server cannot be reached.
bool isConnectionLostError(const QSqlError &error);
// What a user reads for a driver's error: an Italian sentence saying what to check, then the
// driver's own text.
QString userMessage(const QSqlError &error);

class Database
{
  public:
    // Opens (or reopens) the connection registered under a name; throws DbError on failure.
    static Database &open(const QString &name, const ConnectionParams &params);
    // The connection of a name; throws DbError when it is not open.
    static Database &byName(const QString &name);
    static bool exists(const QString &name);
    static void close(const QString &name);
    static void closeAll();

    QString name() const { return m_name; }
    Backend backend() const { return m_params.backend; }
    const ConnectionParams &params() const { return m_params; }
    // A server's database as the server names it (DATABASE()), read when the connection opens.
    QString serverDatabase() const { return m_serverDatabase; }
    // The wait for each answer of the server (params().readTimeoutSeconds): a server connection
    // is opened again with it; outside a transaction only. See LongStatements.
    void setReadTimeout(int seconds);
    QSqlDatabase sql() const;

    // Runs one statement (adapted to the backend) with positional or named values.
    void exec(const QString &statement, const QVariantMap &params = {});
    // Runs a query and returns the first column of the first row (null when none).
    QVariant scalar(const QString &statement, const QVariantMap &params = {});

    // Runs a statement written for this backend with positional values ("?" marks made by
    // placeholder()), reusing its prepared form. Returns the rows affected. The values are
    // checked against the columns they are assigned to or compared with (boundColumns), unless
    // `checked` says the caller has checked them.
    int execPrepared(const QString &statement, const QVariantList &values, bool checked = false);
    // The columns of the "?" marks of a writing statement, as its text shows them (kept).
    const QVector<BoundColumn> &boundColumns(const QString &statement);
    // Forgets the columns read of tables (after a statement that changes a table's layout).
    void forgetColumns();
    // The same for one table, after a statement that changed its layout alone or made it: its
    // columns, their declarations and its key, the table list when the table is not in it, and
    // what describes several tables (the bound columns, the Yes/No columns).
    void forgetColumns(const QString &table);
    // The kept prepared form of such a statement (forward only), prepared on first use: the
    // caller binds, runs, reads and finishes it before the next statement is prepared here; with
    // the reader of its rows, which a caller makes at its first run and keeps here (the driver
    // builds a record of every column anew each time one is asked for).
    struct PreparedStatement {
        std::unique_ptr<class QSqlQuery> query;
        std::optional<RowReader> rows; // not made yet
    };
    PreparedStatement &prepared(const QString &statement);
    // The one way statements of reads and writes run: a statement written for this backend
    // prepared on q (null: on its kept prepared form, which a lost connection replaces), its
    // positional values bound, then run; returns the query that ran, for its rows. A connection
    // found lost, by the preparation or by the run, is opened again once (recoverConnection) and
    // the statement run there again when it never reached the server or `mayRunAgain` (it only
    // reads). shown: the statement as errors name it (empty: text). Throws DbError.
    QSqlQuery &run(QSqlQuery *q, const QString &text, const QVariantList &values, bool mayRunAgain,
                   const QString &shown = QString());
    // The mark of a value in such a statement.
    QString placeholder(const QVariant &value) const;

    // Transactions nest; the outermost one commits, and its mode counts. A transaction begun
    // inside another is a savepoint: its rollback undoes its own work only, and the outer one
    // goes on. On SQLite a transaction takes the write lock when it begins (BEGIN IMMEDIATE), so
    // writers queue up front and a reader's snapshot never makes a write fail half-way.
    // A lock held elsewhere is waited for params().lockWaitSeconds, then DbError (isBusy()).
    // A failed statement inside a transaction (busy or not) leaves it open for the caller to
    // decide; a busy one (a deadlock: the server has rolled the whole transaction back) dooms
    // it: every later statement, nested begin or commit inside it throws without running, and
    // the outermost commit rolls back and reports the data as not saved (isDeadlock() when a
    // deadlock doomed it, so that the outermost unit runs again whole). Nothing runs in
    // autocommit because a transaction ended early.
    // A failed commit always rolls back, throws DbError saying the data were not saved and
    // leaves the connection outside any transaction. See Nesting for a transaction joined to the
    // open one without a savepoint.
    bool inTransaction() const { return m_transactionDepth > 0; }
    void beginTransaction(TransactionMode mode = TransactionMode::Default,
                          Nesting nesting = Nesting::Savepoint);
    void commit();
    void rollback();

    // Numbering under a lock ("read the last number, add one, insert the document" never gives
    // one number twice): inside the transaction that writes the document,
    //     db::Transaction tr(db, db::TransactionMode::Numbering);
    //     db.lockSeries(QStringLiteral("TB_DOCUMENTI/FT/2025"));   // before reading the series
    //     const int n = db.scalar("SELECT Max(NUMERO) FROM ... WHERE <the series>").toInt() + 1;
    //     ... INSERT the document with n ...
    //     tr.commit();
    // lockSeries serialises the writers of one series until the transaction ends (commit or
    // rollback): SQLite already holds the write lock of the whole archive; MariaDB takes a
    // named server lock (GET_LOCK) on this database and series, waiting lockWaitSeconds, then
    // DbError (isBusy()). In a Numbering transaction the reads after it see the last number
    // another workstation committed. Outside a transaction it throws.
    void lockSeries(const QString &series);
    // A Numbering transaction (or scope inside the open one) that holds the lock of a series from
    // its start: on MariaDB a transaction that begins here takes the lock in the same round trip.
    // When the lock cannot be had, nothing is left open. A later lockSeries of the series in the
    // transaction runs nothing.
    void beginNumbering(const QString &series, Nesting nesting = Nesting::Savepoint);
    // " FOR UPDATE" on MariaDB, empty on SQLite: appended to a SELECT inside a transaction it
    // locks the rows read (a counter row) until the transaction ends.
    QString lockingReadClause() const;
    // SQLite: rebuilds the indexes of text columns in our order (an archive indexed before our
    // NOCASE collation, or written by another program); nothing on MariaDB.
    void rebuildTextIndexes();
    // Records a statement's failure: a busy one dooms the open transaction (see above); after a
    // lost connection the next statement outside a transaction opens it again.
    void noteFailure(const DbError &error);
    // A connection to the server that was lost (the server restarted, the network dropped) is
    // opened again once, outside a transaction, with its session as open() set it; a statement
    // of the caller then runs again when `mayRunAgain` (it only reads, or never reached the
    // server) and true is returned. A write that may have run before the loss is not run again:
    // DbError (isConnectionLost()) says to check it. Inside a transaction the server has rolled it
    // back: DbError saying the data were not saved, the transaction doomed, and the next
    // statement outside a transaction opens the connection again. A server that cannot be
    // reached gives DbError (isConnectionLost()) with an Italian message and the driver's text.
    // False when the error is not a lost connection. timedOut: the statement waited the whole
    // read timeout (a server that stopped answering, or a statement too long for the wait): the
    // connection is not opened again now nor the statement run again (a second wait); a read
    // returns false for its own error, a write says to check it; the next statement reconnects.
    bool recoverConnection(const QSqlError &error, const QString &statement, bool mayRunAgain,
                           bool timedOut = false);
    // Called before every statement this connection runs: throws when the open transaction is
    // doomed; runs the statement hook.
    void aboutToRun(const QString &statement);
    // A hook run before every statement of every connection (tests inject a failure there);
    // statements the hook itself runs do not call it again. Empty: none.
    static void setStatementHook(std::function<void(Database &, const QString &)> hook);
    // A hook run before the outermost commit of a server connection is sent (tests stop the
    // server there). Empty: none.
    static void setCommitHook(std::function<void(Database &)> hook);
    // SQLite: the journal in use ("wal", or "delete" where WAL cannot be set); empty otherwise.
    QString journalMode() const { return m_journalMode; }

    // What became of a server connection given up on (a statement or a commit left without an
    // answer within the wait): None, there is none (or SQLite); Ended, its thread has left the
    // server, so nothing of it can still happen; StillUndoing, the server is still ending it
    // (undoing its work, holding its locks) after the answer wait; NotAnswering, the server
    // answers no new connection (no KILL was sent).
    enum class Abandoned { None, Ended, StillUndoing, NotAnswering };
    // Ends the connection given up on: the connection opened again (within the connect wait),
    // KILL CONNECTION of the old one's thread sent there, then its thread awaited, within the
    // answer wait, until it leaves the process list. Until Ended (or None) is returned the
    // connection stays given up on, and a later call awaits it again.
    Abandoned endAbandonedConnection();
    // The server's thread of this connection (CONNECTION_ID()), read each time it opens; 0 on SQLite.
    qint64 serverThread() const { return m_thread; }

    // The base tables (views left out, as on SQLite).
    QStringList tables() const;
    QStringList columns(const QString &table) const;
    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    // The columns of a table as declared (empty when there is no such table).
    QVector<ColumnInfo> columnInfo(const QString &table) const;
    // One column of them; nullptr when there is none. Names ignore case.
    const ColumnInfo *column(const QString &table, const QString &column) const;
    // Primary key columns of a table (empty when it has none).
    QStringList primaryKey(const QString &table) const;
    // Upper-case names of the Yes/No columns (SQLite BOOLEAN, MariaDB SMALLINT or TINYINT), less
    // any name that another table uses for a column of another type.
    QSet<QString> yesNoColumns() const;
    // Forgets cached table structures (after DDL).
    void invalidateStructure();
    // The same after DDL that changed one table alone or made it (forgetColumns(table)); the
    // prepared statements and the readers go as with invalidateStructure.
    void invalidateTable(const QString &table);
    // "column equals value" byte for byte (case and trailing blanks count; a null equals only a
    // null), where an index of the column still finds the row; appends the values it binds.
    QString exactlyEquals(const QString &quotedColumn, const QVariant &value, QVariantList &values) const;
    // Quotes an identifier for this backend.
    QString quoteIdentifier(const QString &identifier) const;

    // Data sets whose rows are still partly behind their cursor. They read the rest before the
    // connection closes, and on SQLite without WAL (where a reader's lock makes a writer wait)
    // before this connection writes or begins a transaction.
    void addPendingRead(DataSet *dataSet);
    void removePendingRead(DataSet *dataSet);
    void readPendingRows();
    void beforeWrite();
    // SQLite: a connection of its own for a data set that reads its rows as they are asked for,
    // so that its read snapshot is its own and this connection's reads and writes stay current;
    // empty when the few there may be are all taken. Given back when its rows are all read.
    QString takeReader();
    void releaseReader(const QString &connection);

  private:
    Database(const QString &name, const ConnectionParams &params);
    // restored: says in the log that the connection was restored. A connection given up on is
    // sent its KILL on the new one.
    void reconnect(bool restored = true);
    qint64 m_thread = 0;
    qint64 m_abandonedThread = 0;  // the thread of the connection given up on, until it has ended
    bool m_abandonedFound = false; // its KILL found it running
    bool killThread(qint64 thread);
    // answered: false when the server did not list its threads.
    bool threadRunning(qint64 thread, bool &answered);
    // The message of a statement given up on after the answer wait.
    QString givenUpMessage(Abandoned ended, bool transaction, bool onlyReads) const;
    bool connectionAlive();
    QElapsedTimer m_sinceStatement;    // since the last statement began
    qint64 m_pauseBeforeStatement = 0; // ms between the last two statements
    // Runs a query of the server's catalogue on q, reopening a lost connection once.
    bool metadata(class QSqlQuery &q, const QString &statement) const;
    bool m_lost = false; // the connection was lost: opened again before the next statement
    // The kept prepared form of a statement; null when it could not be prepared (error says why).
    PreparedStatement *keptPrepared(const QString &statement, QSqlError &error);
    bool m_reconnecting = false;
    void dropReader(const QString &connection);
    void dropReadersAndPrepared(); // after a change of layout
    QString m_name;
    QString m_connection;
    ConnectionParams m_params;
    int m_transactionDepth = 0;
    bool m_doomed = false; // a busy statement ran inside the open transaction
    bool m_doomedByDeadlock = false;
    bool m_doomedByFailure = false; // a joined unit ended without its commit
    std::vector<bool> m_joined;     // per nested level: joined without a savepoint
    DbError doomedError(const QString &statement) const;
    QString savepointName(int depth) const;
    bool m_namedLocks = false;    // GET_LOCK taken in the open transaction
    bool m_readCommitted = false; // the session runs READ COMMITTED for a Numbering transaction
    static QString readCommittedStatement();
    // What ends the open transaction's hold on the session (its series locks, its isolation);
    // empty when nothing. closeSessionState runs it.
    QString closingStatement() const;
    void closeSessionState();
    [[noreturn]] void beginFailed(const QSqlError &error); // the session's state undone, then busy
    void began();                                          // the state of a transaction just begun
    QString m_serverDatabase;     // DATABASE() on the server, read when the connection opens
    QSet<QString> m_lockedSeries; // held in the open transaction
    QString seriesLockStatement(const QString &series);
    // Reads GET_LOCK's answer: the series is held, or the wait ran out (busy).
    void takeSeriesLock(class QSqlQuery &q, const QString &series, const QString &statement);
    QString m_journalMode;
    void endTransaction(bool commit);
    bool popJoined(); // the nested level that ends was joined
    mutable QHash<QString, QStringList> m_columns;
    mutable QHash<QString, QStringList> m_keys;
    mutable QHash<QString, QVector<ColumnInfo>> m_columnInfo;
    QHash<QString, QVector<BoundColumn>> m_boundColumns;
    mutable QStringList m_tables;
    mutable std::optional<QSet<QString>> m_yesNo;
    std::unordered_map<QString, PreparedStatement> m_prepared;
    QList<DataSet *> m_pendingReads;
    QStringList m_readers; // reader connections
    QSet<QString> m_readersInUse;
    QSet<QString> m_staleReaders; // closed when released (the layout changed while they read)
    int m_readerSerial = 0;

    friend class DatabaseRegistry;
};

// Rolls back unless committed.
class Transaction
{
  public:
    explicit Transaction(Database &db, TransactionMode mode = TransactionMode::Default,
                         Nesting nesting = Nesting::Savepoint);
    // A Numbering transaction holding the lock of a series from its start (beginNumbering).
    Transaction(Database &db, const QString &series, Nesting nesting = Nesting::Savepoint);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

  private:
    Database &m_db;
    bool m_done = false;
};

// One-off long work (the schema upgrade): the server connection waits kLongReadTimeoutSeconds
// for each answer while this lives, then the wait it had.
class LongStatements
{
  public:
    explicit LongStatements(Database &db);
    ~LongStatements();
    LongStatements(const LongStatements &) = delete;
    LongStatements &operator=(const LongStatements &) = delete;

  private:
    Database &m_db;
    int m_readTimeout;
};

// Runs work, a unit that opens and commits a transaction of its own, again when the server chose
// its transaction as the victim of a deadlock (rolled back whole, nothing of it stored): up to
// `attempts` runs, with a short random pause between them. Inside a caller's transaction work
// runs once: the deadlock rolled back the caller's unit, which is the caller's to run again.
// work must start from scratch on each run (outputs cleared).
template <typename Work> auto retryOnDeadlock(Database &db, Work &&work, int attempts = 5) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError &e) {
            if (!e.isDeadlock() || attempt >= attempts || db.inTransaction())
                throw;
            pauseAfterDeadlock(attempt);
        }
    }
}

} // namespace db
