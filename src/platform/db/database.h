#pragma once
// A named database connection (the stand-in of a BDE database): SQLite file, MariaDB
// directly (QMYSQL) or through an ODBC source (QODBC).

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace db
{

enum class Backend { SQLite, MariaDB, ODBC };

class DataSet;

// How long a statement waits for a lock that another workstation holds before it fails.
inline constexpr int kDefaultLockWaitSeconds = 10;

// The collation of text on MariaDB: ignores case, not accents; no trailing-blank padding;
// every character (4-byte ones too) equal only to itself.
inline constexpr const char *kMariaDbCollation = "utf8mb4_uca1400_nopad_as_ci";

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
};

// Default: the backend's own isolation (MariaDB REPEATABLE READ). Numbering: for a transaction
// that reads the last number of a series under lockSeries and writes the next one: every read
// sees what other workstations committed before it (MariaDB READ COMMITTED for this
// transaction). RowLocked: the same isolation, for a unit that serialises itself on the rows it
// locks first; its locking reads take no gap locks, so inserts of other workstations into the
// ranges it read do not wait on it (nor deadlock with it). On SQLite every transaction holds the
// write lock from its start.
enum class TransactionMode { Default, Numbering, RowLocked };

// Where the data layer writes what an operator should know (a journal fallback); qWarning
// until the program sets its log.
void setLogSink(std::function<void(const QString &)> sink);

// A failed statement: the database's message, the statement and where it ran.
class DbError : public std::runtime_error
{
  public:
    DbError(const QSqlError &error, const QString &statement, const QString &where = QString());
    DbError(const QString &message, const QString &statement = QString(), const QString &where = QString());
    // An error of a lock held elsewhere past the wait (isBusy()).
    static DbError busy(const QString &message, const QString &statement = QString(),
                        const QString &where = QString(), bool deadlock = false);

    QString message() const { return m_message; }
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

  private:
    QString m_message;
    QString m_statement;
    QString m_where;
    QString m_native;
    bool m_duplicate = false;
    bool m_busy = false;
    bool m_deadlock = false;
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
    QSqlDatabase sql() const;

    // Runs one statement (adapted to the backend) with positional or named values.
    void exec(const QString &statement, const QVariantMap &params = {});
    // Runs a query and returns the first column of the first row (null when none).
    QVariant scalar(const QString &statement, const QVariantMap &params = {});

    // Runs a statement written for this backend with positional values ("?" marks made by
    // placeholder()), reusing its prepared form. Returns the rows affected.
    int execPrepared(const QString &statement, const QVariantList &values);
    // The mark of a value in such a statement.
    QString placeholder(const QVariant &value) const;

    // Transactions nest; the outermost one commits, and its mode counts. On SQLite a transaction
    // takes the write lock when it begins (BEGIN IMMEDIATE), so writers queue up front and a
    // reader's snapshot never makes a write fail half-way.
    // A lock held elsewhere is waited for params().lockWaitSeconds, then DbError (isBusy()).
    // A failed statement inside a transaction (busy or not) leaves it open for the caller to
    // decide; a busy one dooms it: its commit rolls back and reports the data as not saved.
    // A failed commit always rolls back, throws DbError saying the data were not saved and
    // leaves the connection outside any transaction.
    bool inTransaction() const { return m_transactionDepth > 0; }
    void beginTransaction(TransactionMode mode = TransactionMode::Default);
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
    // " FOR UPDATE" on MariaDB, empty on SQLite: appended to a SELECT inside a transaction it
    // locks the rows read (a counter row) until the transaction ends.
    QString lockingReadClause() const;
    // SQLite: rebuilds the indexes of text columns in our order (an archive indexed before our
    // NOCASE collation, or written by another program); nothing on MariaDB.
    void rebuildTextIndexes();
    // Records a statement's failure: a busy one dooms the open transaction (see above).
    void noteFailure(const DbError &error);
    // SQLite: the journal in use ("wal", or "delete" where WAL cannot be set); empty otherwise.
    QString journalMode() const { return m_journalMode; }

    QStringList tables() const;
    QStringList columns(const QString &table) const;
    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    // Primary key columns of a table (empty when it has none).
    QStringList primaryKey(const QString &table) const;
    // Upper-case names of the Yes/No columns (SQLite BOOLEAN, MariaDB SMALLINT or TINYINT), less
    // any name that another table uses for a column of another type.
    QSet<QString> yesNoColumns() const;
    // Forgets cached table structures (after DDL).
    void invalidateStructure();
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
    void dropReader(const QString &connection);
    QString m_name;
    QString m_connection;
    ConnectionParams m_params;
    int m_transactionDepth = 0;
    bool m_doomed = false;        // a busy statement ran inside the open transaction
    bool m_namedLocks = false;    // GET_LOCK taken in the open transaction
    bool m_readCommitted = false; // the session runs READ COMMITTED for a Numbering transaction
    void restoreIsolation();
    QString m_journalMode;
    void endTransaction(bool commit);
    void releaseNamedLocks();
    mutable QHash<QString, QStringList> m_columns;
    mutable QHash<QString, QStringList> m_keys;
    mutable QStringList m_tables;
    mutable std::optional<QSet<QString>> m_yesNo;
    std::unordered_map<QString, std::unique_ptr<class QSqlQuery>> m_prepared;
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
    explicit Transaction(Database &db, TransactionMode mode = TransactionMode::Default);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

  private:
    Database &m_db;
    bool m_done = false;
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
