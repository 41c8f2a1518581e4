/*
 * Gives the tests their databases: connection parameters for a SQLite file or a server database
 * taken from the ZUP_TEST_* environment variables, an administration connection used to create,
 * drop and kill, and hooks that cut a connection at a chosen commit or statement. TestDatabase
 * makes or copies a database, opens it under a name through db::Database, and on destruction
 * closes it and drops the server database or runs the caller's close action instead.
 */
#include "support/testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace testdb
{

namespace
{

// MariaDB and ODBC share the server's host, port and credentials; unset variables give empty
// strings and port 0.
db::ConnectionParams serverParams(db::Backend backend, const QString &database)
{
    db::ConnectionParams p;
    p.backend = backend;
    p.host = qEnvironmentVariable("ZUP_TEST_MYSQL_HOST");
    p.port = qEnvironmentVariableIntValue("ZUP_TEST_MYSQL_PORT");
    p.user = qEnvironmentVariable("ZUP_TEST_MYSQL_USER");
    p.password = qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD");
    p.dsn = qEnvironmentVariable("ZUP_TEST_ODBC_DSN");
    p.database = database;
    return p;
}

} // namespace

db::ConnectionParams connectionParams(db::Backend backend, const QString &location, int lockWaitSeconds)
{
    db::ConnectionParams p;
    if (backend == db::Backend::SQLite) {
        p.backend = backend;
        p.file = location;
    } else {
        p = serverParams(backend, location);
    }
    p.lockWaitSeconds = lockWaitSeconds;
    return p;
}

QSqlDatabase adminConnection()
{
    const QString conn = QStringLiteral("zup_test_admin");
    // Reused under one connection name across calls; it is set up and opened only when not already
    // open, and a failed open throws.
    QSqlDatabase s = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
    if (!s.isOpen()) {
        s.setHostName(qEnvironmentVariable("ZUP_TEST_MYSQL_HOST"));
        s.setPort(qEnvironmentVariableIntValue("ZUP_TEST_MYSQL_PORT"));
        s.setUserName(qEnvironmentVariable("ZUP_TEST_MYSQL_USER"));
        s.setPassword(qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD"));
        if (!s.open())
            throw db::DbError(s.lastError(), QString(), QStringLiteral("adminConnection"));
        // A connection left open by a test makes a restore wait, never hang.
        QSqlQuery(s).exec(
            QStringLiteral("SET SESSION lock_wait_timeout = 30, group_concat_max_len = 1000000"));
    }
    return s;
}

void adminExec(const QString &statement)
{
    QSqlQuery q(adminConnection());
    if (!q.exec(statement))
        throw db::DbError(q.lastError(), statement, QStringLiteral("adminExec"));
}

void loseNextCommitAnswer(bool stored)
{
    // Shared by the hook's copies so that only the first commit after the call acts; later commits
    // go through untouched while the hook stays installed.
    auto pending = std::make_shared<bool>(true);
    db::Database::setCommitHook([pending, stored](db::Database &on) {
        if (!std::exchange(*pending, false))
            return;
        // With `stored` the transaction is committed on the server before the kill, so the client
        // loses the answer to a commit that did take effect.
        if (stored) {
            QSqlQuery commit(on.sql());
            ASSERT_TRUE(commit.exec(QStringLiteral("COMMIT")));
        }
        adminExec(QStringLiteral("KILL CONNECTION %1").arg(on.serverThread()));
    });
}

std::function<void()> loseNextCommitAnswerAndTheServer(bool stored)
{
    struct Refused {
        db::Database *on = nullptr;
        QString password;
    };
    // Holds the connection and its real password so the returned function can put it back.
    auto refused = std::make_shared<Refused>();
    db::Database::setCommitHook([refused, stored, pending = std::make_shared<bool>(true)](db::Database &on) {
        if (!std::exchange(*pending, false))
            return;
        if (stored) {
            QSqlQuery commit(on.sql());
            ASSERT_TRUE(commit.exec(QStringLiteral("COMMIT")));
        }
        adminExec(QStringLiteral("KILL CONNECTION %1").arg(on.serverThread()));
        // A wrong password (sent through ODBC too): each new connection is refused.
        QSqlDatabase s = on.sql();
        refused->on = &on;
        refused->password = s.password();
        s.setPassword(QStringLiteral("rifiutata"));
    });
    // Restores the password on the connection the hook cut; a second call, or one before the hook
    // fired, does nothing because `on` is null. It must run while that Database still exists.
    return [refused] {
        if (refused->on)
            refused->on->sql().setPassword(std::exchange(refused->password, QString()));
        refused->on = nullptr;
    };
}

std::shared_ptr<bool> endCodesConnectionAfterItsMark()
{
    // Lets the test see whether the cut happened; it is set at most once.
    auto ended = std::make_shared<bool>(false);
    auto previous = std::make_shared<QString>();
    db::Database::setStatementHook([ended, previous](db::Database &on, const QString &statement) {
        if (!on.name().endsWith(QLatin1String("#CODICI")))
            return;
        // The cut comes at the first statement after one beginning with the TB_ULTIMI_CODICI
        // insert, on connections named ending "#CODICI" only.
        if (!*ended && previous->startsWith(QLatin1String("INSERT INTO TB_ULTIMI_CODICI"))) {
            *ended = true;
            endFromTheServer(on);
        }
        *previous = statement;
    });
    return ended;
}

void endFromTheServer(db::Database &connection)
{
    adminExec(QStringLiteral("KILL CONNECTION %1").arg(connection.serverThread()));
}

bool serverAvailable()
{
    // The host variable alone decides whether server cases run.
    return !qEnvironmentVariableIsEmpty("ZUP_TEST_MYSQL_HOST");
}

std::vector<db::Backend> availableBackends()
{
    // SQLite is always present; ODBC also needs the MariaDB server and a DSN.
    std::vector<db::Backend> b{db::Backend::SQLite};
    if (serverAvailable()) {
        b.push_back(db::Backend::MariaDB);
        if (!qEnvironmentVariableIsEmpty("ZUP_TEST_ODBC_DSN"))
            b.push_back(db::Backend::ODBC);
    }
    return b;
}

void leaveOutSQLiteCasesOnRequest()
{
    if (qEnvironmentVariableIsEmpty("ZUP_TEST_SERVER_ONLY"))
        return;
    // A filter is "positive-negative", each part a list parted by ':'.
    const std::string filtro = GTEST_FLAG_GET(filter);
    GTEST_FLAG_SET(filter, filtro + (filtro.find('-') == std::string::npos ? "-" : ":") + "*/SQLite");
}

QString backendName(db::Backend b)
{
    switch (b) {
    case db::Backend::SQLite:
        return QStringLiteral("SQLite");
    case db::Backend::MariaDB:
        return QStringLiteral("MariaDB");
    case db::Backend::ODBC:
        return QStringLiteral("ODBC");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

db::Backend backendNamed(const QString &name)
{
    // Any other name, the empty one too, gives MariaDB.
    for (const db::Backend b : {db::Backend::SQLite, db::Backend::ODBC})
        if (name == backendName(b))
            return b;
    return db::Backend::MariaDB;
}

TestDatabase::TestDatabase(db::Backend backend, const QString &name) : m_backend(backend), m_name(name)
{
    // Shared by every instance: with the process id it makes names unique across processes running
    // at once, e.g. zt_4321_0, zt_4321_1.
    static std::atomic<int> counter{0};
    if (backend == db::Backend::SQLite) {
        m_location = m_dir.filePath(QStringLiteral("archivio.db"));
        m_params.backend = backend;
        m_params.file = m_location;
    } else {
        m_location = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
        // Dropped first in case a database of the same name was left behind.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_location);
        adminExec(QStringLiteral("CREATE DATABASE ") + m_location +
                  QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
        m_params = serverParams(backend, m_location);
    }
    m_db = &db::Database::open(name, m_params);
}

TestDatabase::TestDatabase(db::Backend backend, const QString &name, const QString &source,
                           std::function<void()> onClose)
    : m_backend(backend), m_name(name), m_onClose(std::move(onClose))
{
    if (backend == db::Backend::SQLite) {
        m_location = m_dir.filePath(QStringLiteral("archivio.db"));
        if (!QFile::copy(source, m_location))
            throw db::DbError(QStringLiteral("copia non riuscita: ") + source);
        // Makes the copy readable and writable by its owner, whatever mode the source file had.
        QFile(m_location).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        m_params.backend = backend;
        m_params.file = m_location;
    } else {
        // On a server the source is an existing database used in place, not copied.
        m_location = source;
        m_params = serverParams(backend, m_location);
    }
    m_db = &db::Database::open(name, m_params);
}

TestDatabase::~TestDatabase()
{
    // Closed first so that the database is no longer in use by this connection when it is dropped.
    db::Database::close(m_name);
    if (m_onClose) {
        m_onClose();
    } else if (m_backend != db::Backend::SQLite) {
        // Errors are swallowed because a destructor must not throw.
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_location);
        } catch (...) {
        }
    }
}

} // namespace testdb
