#include "support/deadlock.h"

#include "support/helper_process.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

namespace testdb
{

namespace
{
constexpr int kWeight = 300;

// The other workstation, started once for all the deadlocks of a test: for each line "stallo"
// read from its input it takes row 2 after a heavier write, says "pronto" and its connection's
// id, asks for row 1 and
// waits until the unit's deadlock lets it go, rolls back and says "fatto". Arguments: the server
// database's location.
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
            esito = 0;
            QSqlQuery id(c);
            const QByteArray connessione = id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next()
                                               ? id.value(0).toByteArray()
                                               : "0";
            std::string riga;
            while (std::getline(std::cin, riga) && riga == "stallo") {
                QSqlQuery q(c);
                c.transaction();
                q.exec(QStringLiteral("UPDATE ZZ_STALLO SET V = V + 1 WHERE K > 2"));
                if (!q.exec(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 2 FOR UPDATE"))) {
                    esito = 1;
                    break;
                }
                std::fputs(("pronto " + connessione + '\n').constData(), stdout);
                std::fflush(stdout);
                q.exec(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 1 FOR UPDATE"));
                c.rollback();
                std::fputs("fatto\n", stdout);
                std::fflush(stdout);
            }
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return esito;
}
const testmain::HelperProcess kAltraPostazione("--altra-stallo", altraPostazione);

// The next line the other workstation says ("" when it says nothing within 30 s).
QByteArray leggiRiga(QProcess &altra)
{
    QElapsedTimer attesa;
    attesa.start();
    while (!altra.canReadLine() && attesa.elapsed() < 30000 &&
           altra.waitForReadyRead(30000 - attesa.elapsed())) {
    }
    return altra.canReadLine() ? altra.readLine().trimmed() : QByteArray();
}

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
    if (m_altra) {
        m_altra->closeWriteChannel();
        if (!m_altra->waitForFinished(10000))
            m_altra->kill();
        m_altra->waitForFinished(5000);
    }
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
    if (!m_altra) {
        m_altra = testmain::startHelper({QStringLiteral("--altra-stallo"), m_location});
    }
    m_altra->write("stallo\n");
    const QByteArray pronto = leggiRiga(*m_altra);
    if (!pronto.startsWith("pronto ")) {
        m_altra->kill();
        m_altra->waitForFinished(5000);
        m_altra.reset();
        throw db::DbError(QStringLiteral("The other workstation did not take its row"));
    }
    // The other workstation now asks for row 1: once the server shows it waiting, the unit asks
    // for row 2 and is the victim.
    QElapsedTimer attesa;
    attesa.start();
    QSqlQuery q(db.sql());
    q.prepare(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT' "
                       "AND trx_mysql_thread_id = ?"));
    q.addBindValue(pronto.mid(7).toLongLong());
    // (Seen late, it has asked all the same: the unit, lighter, is the victim either way.)
    while (attesa.elapsed() < 300) {
        const bool aspetta = q.exec() && q.next() && q.value(0).toInt() > 0;
        q.finish();
        if (aspetta)
            break;
        QThread::msleep(2);
    }
    q.finish();
    try {
        db.scalar(QStringLiteral("SELECT V FROM ZZ_STALLO WHERE K = 2 FOR UPDATE"));
    } catch (...) {
        leggiRiga(*m_altra);
        throw;
    }
    leggiRiga(*m_altra);
}

} // namespace testdb
