#pragma once
// A named database connection (the stand-in of a BDE database): SQLite file, MariaDB
// directly (QMYSQL) or through an ODBC source (QODBC).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace db {

enum class Backend { SQLite, MariaDB, ODBC };

struct ConnectionParams {
    Backend backend = Backend::SQLite;
    QString file;     // SQLite: the database file
    QString dsn;      // ODBC: the data source name
    QString host;     // MariaDB
    int port = 3306;  // MariaDB
    QString database; // MariaDB / ODBC: database (schema) name
    QString user;
    QString password;
};

// A failed statement: the database's message, the statement and where it ran.
class DbError : public std::runtime_error
{
public:
    DbError(const QSqlError &error, const QString &statement, const QString &where = QString());
    DbError(const QString &message, const QString &statement = QString(), const QString &where = QString());

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    QString where() const { return m_where; }
    QString nativeCode() const { return m_native; }
    // The exception's class, as the error records report it.
    QString className() const { return QStringLiteral("EDBEngineError"); }
    // True when the statement broke a unique or primary key.
    bool isDuplicateKey() const { return m_duplicate; }

private:
    QString m_message;
    QString m_statement;
    QString m_where;
    QString m_native;
    bool m_duplicate = false;
};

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

    bool inTransaction() const { return m_transactionDepth > 0; }
    void beginTransaction();
    void commit();
    void rollback();

    QStringList tables() const;
    QStringList columns(const QString &table) const;
    bool hasTable(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    // Primary key columns of a table (empty when it has none).
    QStringList primaryKey(const QString &table) const;
    // Forgets cached table structures (after DDL).
    void invalidateStructure();
    // Quotes an identifier for this backend.
    QString quoteIdentifier(const QString &identifier) const;

private:
    Database(const QString &name, const ConnectionParams &params);
    QString m_name;
    QString m_connection;
    ConnectionParams m_params;
    int m_transactionDepth = 0;
    mutable QHash<QString, QStringList> m_columns;
    mutable QHash<QString, QStringList> m_keys;
    mutable QStringList m_tables;
    std::unordered_map<QString, std::unique_ptr<class QSqlQuery>> m_prepared;

    friend class DatabaseRegistry;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace db
