#pragma once
// Test databases: a temporary SQLite file, or a private database on the test MariaDB server
// reached directly or through the ODBC source (scripts/test starts the server).

#include "platform/db/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace testdb
{

// Backends available in this run: SQLite always, MariaDB and ODBC when scripts/test set them up.
std::vector<db::Backend> availableBackends();
// Where ZUP_TEST_SERVER_ONLY is set (a second run on another server), the cases named for SQLite
// are left out: they are added to GoogleTest's filter, after InitGoogleTest.
void leaveOutSQLiteCasesOnRequest();
bool serverAvailable();
// How another workstation reaches an existing archive: the SQLite file, or the schema on the
// test server named by the environment.
db::ConnectionParams connectionParams(db::Backend backend, const QString &location, int lockWaitSeconds);
QString backendName(db::Backend b);
// The backend of a name backendName gives (a helper process's argument); MariaDB for any other.
db::Backend backendNamed(const QString &name);

// The test server's administrative connection (direct, no database chosen), for statements
// outside the connections under test.
QSqlDatabase adminConnection();
// Runs one administrative statement on the test server; throws db::DbError.
void adminExec(const QString &statement);
// The answer to the next commit on the server is lost: the transaction is committed first when
// stored, then its connection killed before the program hears back. Later commits go through;
// the hook stays until db::Database::setCommitHook({}).
void loseNextCommitAnswer(bool stored);
// The same, and the server then refuses that connection when it opens again (a server that does not
// answer): until the function returned is called, whatever is run on it fails.
std::function<void()> loseNextCommitAnswerAndTheServer(bool stored);
// The next time a codes' connection (the generators' own on the server) has raised a code's mark,
// the server ends it before the statement that follows. The flag says whether it was done; the
// hook stays until db::Database::setStatementHook({}).
std::shared_ptr<bool> endCodesConnectionAfterItsMark();
// Ends a server connection from the server's side (a restart, a night's idle timeout).
void endFromTheServer(db::Database &connection);

// Makes the test server's database `to` a copy of `from`: its tables with their rows, keys,
// indexes and counters, and its views over the copy's own tables. Throws db::DbError (and leaves
// no `to`) when the copy differs.
void copyServerDatabase(const QString &from, const QString &to);

// Opens a fresh, empty database under a connection name (default "ARCHIVIO_DATI") and drops it
// when destroyed. For the server backends every instance gets a database of its own. A database
// with the program's tables comes from UpgradedArchive::copyFor (support/upgraded_archive.h).
class TestDatabase
{
  public:
    explicit TestDatabase(db::Backend backend = db::Backend::SQLite,
                          const QString &name = QStringLiteral("ARCHIVIO_DATI"));
    // An existing database: SQLite copies `source` (a file) into its folder; a server backend
    // opens the schema `source`. `onClose` runs once the connection is closed, in place of a drop.
    TestDatabase(db::Backend backend, const QString &name, const QString &source,
                 std::function<void()> onClose);
    ~TestDatabase();

    db::Database &db() const { return *m_db; }
    db::Backend backend() const { return m_backend; }
    // The SQLite file, or the server database's name.
    QString location() const { return m_location; }
    // The connection values of this database (to open a second connection to it).
    db::ConnectionParams params() const { return m_params; }
    // Opens the connection again with other values (its waits), on the same database.
    db::Database &reopen(const db::ConnectionParams &params)
    {
        m_db = &db::Database::open(m_name, params);
        return *m_db;
    }
    // Leaves a server database in place when destroyed (its connection is still closed).
    void keep()
    {
        m_onClose = [] {};
    }
    // A temporary folder that lives as long as the database.
    QString tempDir() const { return m_dir.path(); }

  private:
    db::Backend m_backend;
    QString m_name;
    QString m_location;
    db::ConnectionParams m_params;
    QTemporaryDir m_dir;
    db::Database *m_db = nullptr;
    std::function<void()> m_onClose;
};

// GoogleTest parameter names: "SQLite", "MariaDB", "ODBC".
struct BackendName {
    template <class P> std::string operator()(const P &info) const
    {
        return backendName(info.param).toStdString();
    }
};

} // namespace testdb
