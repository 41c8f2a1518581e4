#include "support/deadlock.h"

#include "support/helper_process.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

namespace testdb
{

namespace
{
constexpr int kWeight = 300;

// The other workstation: takes row 2 after a heavier write, says so, then asks for row 1 and
// waits until the unit's deadlock lets it go. Arguments: the server database's location.
int altraPostazione(const QStringList &args)
{
    const db::ConnectionParams p = connectionParams(db::Backend::MariaDB, args.value(2), 30);
    const QString name = QStringLiteral("zup_test_stallo");
    int esito = 1;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        c.setHostName(p.host);
        c.setPort(p.port);
        c.setDatabaseName(p.database);
        c.setUserName(p.user);
        c.setPassword(p.password);
        if (c.open()) {
            QSqlQuery q(c);
            c.transaction();
            q.exec(QStringLiteral("UPDATE ZZ_STALLO SET V = V + 1 WHERE K > 2"));
            if (q.exec(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 2 FOR UPDATE"))) {
                std::fputs("pronto\n", stdout);
                std::fflush(stdout);
                q.exec(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 1 FOR UPDATE"));
                esito = 0;
            }
            c.rollback();
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return esito;
}
const testmain::HelperProcess kAltraPostazione("--altra-stallo", altraPostazione);

} // namespace

Deadlocks::Deadlocks(db::Database &db, const QString &location) : m_location(location)
{
    db.exec(QStringLiteral("DROP TABLE IF EXISTS ZZ_STALLO"));
    db.exec(QStringLiteral("CREATE TABLE ZZ_STALLO (K INTEGER PRIMARY KEY, V INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO ZZ_STALLO (K, V) VALUES (1, 0), (2, 0)"));
    db.exec(QStringLiteral("INSERT INTO ZZ_STALLO (K, V) SELECT seq + 2, 0 FROM seq_1_to_%1").arg(kWeight));
    db.invalidateStructure();
}

Deadlocks::~Deadlocks()
{
    db::Database::setStatementHook(nullptr);
}

void Deadlocks::arm(int at, bool everyRun)
{
    m_at = at;
    m_every = everyRun;
    m_seen = 0;
    m_made = 0;
    m_inRun = 0;
    db::Database::setStatementHook([this](db::Database &db, const QString &statement) {
        if (statement.startsWith(QLatin1String("SELECT V FROM ZZ_STALLO")))
            return;
        if (!db.inTransaction())
            return;
        ++m_seen;
        ++m_inRun;
        if (m_at > 0 && m_inRun == m_at && (m_every || m_made == 0))
            deadlock(db);
    });
}

void Deadlocks::deadlock(db::Database &db)
{
    // The count starts again with the next run of the unit.
    m_inRun = 0;
    ++m_made;
    db.scalar(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 1 FOR UPDATE"));
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--altra-stallo"), m_location});
    QByteArray said;
    while (!said.contains('\n') && other.waitForReadyRead(30000))
        said += other.readAllStandardOutput();
    if (!said.startsWith("pronto")) {
        other.kill();
        other.waitForFinished(5000);
        throw db::DbError(QStringLiteral("The other workstation did not take its row"));
    }
    QThread::msleep(150); // the other workstation now waits for row 1
    try {
        db.scalar(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 2 FOR UPDATE"));
    } catch (...) {
        other.waitForFinished(30000);
        throw;
    }
    other.waitForFinished(30000);
}

} // namespace testdb
