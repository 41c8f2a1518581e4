#include "platform/db/database.h"

#include "platform/db/statement.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <memory>

namespace db {

namespace {

bool duplicateKey(const QSqlError &e)
{
    const QString native = e.nativeErrorCode();
    const QString text = e.databaseText();
    // SQLite: UNIQUE/PRIMARY KEY constraint (extended codes 1555 and 2067, text fallback).
    if (native == QLatin1String("1555") || native == QLatin1String("2067")
        || text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("is not unique"), Qt::CaseInsensitive))
        return true;
    // MariaDB: ER_DUP_ENTRY 1062 (also through ODBC, where the native code may carry the SQLSTATE).
    if (native == QLatin1String("1062") || native.endsWith(QLatin1String("1062"))
        || text.contains(QLatin1String("Duplicate entry"), Qt::CaseInsensitive))
        return true;
    return false;
}

// A server text literal for a name of our own schema (information_schema look-ups, where
// bound text does not compare reliably through every driver).
QString textLiteral(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

DbError::DbError(const QSqlError &error, const QString &statement, const QString &where)
    : std::runtime_error((error.text() + QStringLiteral(" [") + statement + QLatin1Char(']')).toStdString()),
      m_message(error.databaseText().isEmpty() ? error.text() : error.databaseText()), m_statement(statement),
      m_where(where), m_native(error.nativeErrorCode()), m_duplicate(duplicateKey(error))
{
}

DbError::DbError(const QString &message, const QString &statement, const QString &where)
    : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement), m_where(where)
{
}

bool isDuplicateKeyError(const QSqlError &error)
{
    return duplicateKey(error);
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
    : m_name(name), m_connection(QStringLiteral("zup_") + name + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128)),
      m_params(params)
{
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_connection, false);
}

Database &Database::open(const QString &name, const ConnectionParams &p)
{
    close(name);
    std::unique_ptr<Database> d(DatabaseRegistry::make(name, p));
    QSqlDatabase s;
    switch (p.backend) {
    case Backend::SQLite:
        s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_connection);
        s.setDatabaseName(p.file);
        s.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        break;
    case Backend::MariaDB:
        s = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), d->m_connection);
        s.setHostName(p.host);
        s.setPort(p.port);
        s.setDatabaseName(p.database);
        s.setUserName(p.user);
        s.setPassword(p.password);
        break;
    case Backend::ODBC:
        s = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), d->m_connection);
        s.setDatabaseName(p.dsn);
        s.setUserName(p.user);
        s.setPassword(p.password);
        break;
    }
    if (!s.open()) {
        const QSqlError err = s.lastError();
        s = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->m_connection);
        throw DbError(err, QString(), QStringLiteral("Database::open"));
    }
    if (p.backend == Backend::SQLite) {
        prepareSqliteConnection(s);
    } else {
        QSqlQuery q(s);
        q.exec(QStringLiteral("SET NAMES utf8mb4"));
        q.exec(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
        // A database named here overrides the one of the data source.
        if (p.backend == Backend::ODBC && !p.database.isEmpty()
            && !q.exec(QStringLiteral("USE ") + s.driver()->escapeIdentifier(p.database, QSqlDriver::TableName)))
            throw DbError(q.lastError(), QStringLiteral("USE"), QStringLiteral("Database::open"));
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
    Database *d = DatabaseRegistry::map().take(name.toUpper());
    if (!d)
        return;
    const QString conn = d->m_connection;
    d->m_prepared.clear();
    {
        QSqlDatabase s = QSqlDatabase::database(conn, false);
        s.close();
    }
    delete d;
    QSqlDatabase::removeDatabase(conn);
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
    if (q.next())
        return normalizeValue(backend(), q.value(0));
    return QVariant();
}

QString Database::placeholder(const QVariant &value) const
{
    // MariaDB's ODBC driver loses text bound as wide characters: text goes as UTF-8 bytes
    // (bindableValue), turned back into text by the server so that it keeps its collation.
    if (backend() == Backend::ODBC && value.typeId() == QMetaType::QString && !value.isNull())
        return QStringLiteral("CONVERT(? USING utf8mb4)");
    return QStringLiteral("?");
}

int Database::execPrepared(const QString &statement, const QVariantList &values)
{
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        if (m_prepared.size() >= 64)
            m_prepared.clear();
        auto q = std::make_unique<QSqlQuery>(sql());
        if (!q->prepare(statement))
            throw DbError(q->lastError(), statement, QStringLiteral("prepare"));
        it = m_prepared.emplace(statement, std::move(q)).first;
    }
    QSqlQuery &q = *it->second;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindableValue(backend(), values.at(i)));
    if (!q.exec())
        throw DbError(q.lastError(), statement, QStringLiteral("exec"));
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void Database::beginTransaction()
{
    if (m_transactionDepth++ > 0)
        return;
    if (!sql().transaction())
        throw DbError(sql().lastError(), QStringLiteral("BEGIN"), QStringLiteral("Database::beginTransaction"));
}

void Database::commit()
{
    if (m_transactionDepth == 0)
        return;
    if (--m_transactionDepth > 0)
        return;
    if (!sql().commit())
        throw DbError(sql().lastError(), QStringLiteral("COMMIT"), QStringLiteral("Database::commit"));
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    m_transactionDepth = 0;
    sql().rollback();
}

QStringList Database::tables() const
{
    if (!m_tables.isEmpty())
        return m_tables;
    if (backend() == Backend::SQLite) {
        m_tables = sql().tables(QSql::Tables);
    } else {
        QSqlQuery q(sql());
        if (q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")))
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
            if (q.exec(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                      "AND TABLE_NAME = %1 ORDER BY ORDINAL_POSITION").arg(textLiteral(actual))))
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
        if (q.exec(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = "
                                  "DATABASE() AND TABLE_NAME = %1 AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION")
                       .arg(textLiteral(actual))))
            while (q.next())
                cols << q.value(0).toString();
    }
    m_keys.insert(key, cols);
    return cols;
}

void Database::invalidateStructure()
{
    m_prepared.clear();
    m_tables.clear();
    m_columns.clear();
    m_keys.clear();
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

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.beginTransaction();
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
