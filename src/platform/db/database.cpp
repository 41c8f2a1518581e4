#include "platform/db/database.h"

#include "platform/db/dataset.h"

#include "platform/db/statement.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <memory>

namespace db
{

namespace
{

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

// Text indexes built by another program's NOCASE (or by an older version of ours) are ordered
// differently from our collation, and look-ups through them can miss rows. They are rebuilt once;
// the file's application id records that it was done. A busy archive is left for the next open.
constexpr int kTextIndexesVersion = 0x5A555031; // "ZUP1"

void rebuildForeignTextIndexes(QSqlDatabase &s, const QString &file)
{
    QSqlQuery q(s);
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next() ||
        q.value(0).toInt() == kTextIndexesVersion)
        return;
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    if (q.exec(QStringLiteral("REINDEX NOCASE")) &&
        q.exec(QStringLiteral("PRAGMA application_id = %1").arg(kTextIndexesVersion)) &&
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

DbError DbError::busy(const QString &message, const QString &statement, const QString &where, bool deadlock)
{
    DbError e(message, statement, where);
    e.m_busy = true;
    e.m_deadlock = deadlock;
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
    return DbError::busy(message + QStringLiteral(" (") + error.text() + QLatin1Char(')'), statement, where,
                         deadlock(error));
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

Database &Database::open(const QString &name, const ConnectionParams &p)
{
    close(name);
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
        d->m_journalMode = useWriteAheadLog(s, p.file);
        rebuildForeignTextIndexes(s, p.file);
    } else {
        QSqlQuery q(s);
        q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE ") + QLatin1String(kMariaDbCollation));
        // A backslash is an ordinary character in literals and LIKE patterns.
        q.exec(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES'"));
        q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(qMax(1, p.lockWaitSeconds)));
        // A database named here overrides the one of the data source.
        if (p.backend == Backend::ODBC && !p.database.isEmpty() &&
            !q.exec(QStringLiteral("USE ") + s.driver()->escapeIdentifier(p.database, QSqlDriver::TableName)))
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
    }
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
}

QString Database::placeholder(const QVariant &value) const
{
    // MariaDB's ODBC driver loses text bound as wide characters: text goes as UTF-8 bytes
    // (bindableValue), turned back into text by the server so that it keeps its collation.
    if (backend() == Backend::ODBC && value.typeId() == QMetaType::QString && !value.isNull())
        return QStringLiteral("CONVERT(? USING utf8mb4) COLLATE ") + QLatin1String(kMariaDbCollation);
    return QStringLiteral("?");
}

int Database::execPrepared(const QString &statement, const QVariantList &values)
{
    beforeWrite();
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
    if (!q.exec()) {
        const DbError e = busyError(q.lastError(), statement, QStringLiteral("exec"), inTransaction());
        noteFailure(e);
        throw e;
    }
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void Database::beginTransaction(TransactionMode mode)
{
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return;
    }
    beforeWrite();
    if (backend() != Backend::SQLite && mode != TransactionMode::Default) {
        QSqlQuery q(sql());
        m_readCommitted = q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    }
    if (backend() == Backend::SQLite) {
        QSqlQuery q(sql());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw busyError(q.lastError(), QStringLiteral("BEGIN IMMEDIATE"),
                            QStringLiteral("Database::beginTransaction"), true);
    } else if (!sql().transaction()) {
        const QSqlError error = sql().lastError();
        restoreIsolation();
        throw busyError(error, QStringLiteral("BEGIN"), QStringLiteral("Database::beginTransaction"), true);
    }
    m_transactionDepth = 1;
    m_doomed = false;
}

void Database::commit()
{
    if (m_transactionDepth == 0)
        return;
    if (--m_transactionDepth > 0)
        return;
    if (m_doomed) {
        endTransaction(false);
        throw DbError::busy(notSavedBusy(), QStringLiteral("COMMIT"), QStringLiteral("Database::commit"));
    }
    QSqlError error;
    bool ok;
    if (backend() == Backend::SQLite) {
        QSqlQuery q(sql());
        ok = q.exec(QStringLiteral("COMMIT"));
        error = q.lastError();
    } else {
        ok = sql().commit();
        error = sql().lastError();
    }
    if (ok) {
        releaseNamedLocks();
        restoreIsolation();
        return;
    }
    // SQLite keeps a transaction whose COMMIT failed open: it is rolled back here, so that the
    // connection is clean for the next write and the caller knows nothing was stored.
    endTransaction(false);
    const DbError cause =
        busyError(error, QStringLiteral("COMMIT"), QStringLiteral("Database::commit"), true);
    if (cause.isBusy())
        throw cause;
    throw DbError(QStringLiteral("I dati non sono stati salvati: ") + cause.message(),
                  QStringLiteral("COMMIT"), QStringLiteral("Database::commit"));
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    endTransaction(false);
}

void Database::endTransaction(bool commit)
{
    Q_ASSERT(!commit);
    m_transactionDepth = 0;
    m_doomed = false;
    if (backend() == Backend::SQLite) {
        QSqlQuery q(sql());
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        sql().rollback();
    }
    releaseNamedLocks();
    restoreIsolation();
}

void Database::restoreIsolation()
{
    if (!m_readCommitted)
        return;
    m_readCommitted = false;
    QSqlQuery q(sql());
    q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
}

void Database::releaseNamedLocks()
{
    if (!m_namedLocks)
        return;
    m_namedLocks = false;
    QSqlQuery q(sql());
    q.exec(QStringLiteral("SELECT RELEASE_ALL_LOCKS()"));
}

void Database::lockSeries(const QString &series)
{
    if (!inTransaction())
        throw DbError(QStringLiteral("Blocco di una serie fuori da una transazione: ") + series);
    if (backend() == Backend::SQLite)
        return; // the transaction holds the archive's write lock since it began
    // Lock names are server-wide and at most 64 characters: the database as the server names it
    // (the same through ODBC and directly) and the series, hashed.
    m_namedLocks = true;
    const QString statement =
        QStringLiteral("SELECT GET_LOCK(CONCAT('zup/', SHA1(CONCAT(DATABASE(), '/', :NOME))), %1)")
            .arg(qMax(1, params().lockWaitSeconds));
    QVariant got;
    try {
        got = scalar(statement, {{QStringLiteral("NOME"), series}});
    } catch (const DbError &) {
        m_doomed = true;
        throw;
    }
    if (got.isNull() || got.toInt() != 1) {
        m_doomed = true;
        throw DbError::busy(notSavedBusy(), statement, QStringLiteral("Database::lockSeries"));
    }
}

void Database::rebuildTextIndexes()
{
    if (backend() != Backend::SQLite)
        return;
    beforeWrite();
    QSqlQuery q(sql());
    if (!q.exec(QStringLiteral("REINDEX NOCASE")))
        throw busyError(q.lastError(), QStringLiteral("REINDEX NOCASE"),
                        QStringLiteral("Database::rebuildTextIndexes"), inTransaction());
}

QString Database::lockingReadClause() const
{
    return backend() == Backend::SQLite ? QString() : QStringLiteral(" FOR UPDATE");
}

void Database::noteFailure(const DbError &error)
{
    if (error.isBusy() && inTransaction())
        m_doomed = true;
}

QStringList Database::tables() const
{
    if (!m_tables.isEmpty())
        return m_tables;
    if (backend() == Backend::SQLite) {
        m_tables = sql().tables(QSql::Tables);
    } else {
        QSqlQuery q(sql());
        if (q.exec(QStringLiteral(
                "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")))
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
            if (q.exec(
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
        if (q.exec(QStringLiteral(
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
            : q.exec(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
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

void Database::invalidateStructure()
{
    // A reader keeps the table layout it last read, and SQLite recompiling a "SELECT *" there with
    // more columns than Qt prepared for corrupts the row: idle readers close now, busy ones when
    // they are released.
    for (const QString &reader : QStringList(m_readers))
        if (m_readersInUse.contains(reader))
            m_staleReaders.insert(reader);
        else
            dropReader(reader);
    m_yesNo.reset();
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

Transaction::Transaction(Database &db, TransactionMode mode) : m_db(db)
{
    m_db.beginTransaction(mode);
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
