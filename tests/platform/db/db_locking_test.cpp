// Several processes on one archive: numbering under a series lock, a writer blocked past the
// wait, an idle reader next to a writer, a failed commit, and the journal of an SQLite file.
// The test program runs itself as the other workstation (--helper).

#include "platform/db/dataset.h"
#include "support/test_main.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>

using namespace db;

namespace
{

// Every connection in this file is opened here, so the lock wait is the only setting a role
// changes. Roles that must outlast a peer use 20. Roles that must give up quickly use 1 or 2, and
// the test at 492 treats 1 as one second.
ConnectionParams paramsFor(Backend backend, const QString &location, int lockWait)
{
    return testdb::connectionParams(backend, location, lockWait);
}

// Creates an empty marker file that one process uses to signal the other. Opening for writing
// creates it, and it is closed when f goes out of scope. Nothing is checked, so a marker that
// could not be created shows up as the other side's waitFor timing out.
void touch(const QString &dir, const char *name)
{
    QFile f(QDir(dir).filePath(QLatin1String(name)));
    f.open(QIODevice::WriteOnly);
}

// Polls every 10 ms until the marker exists. It returns false once more than ms milliseconds have
// passed (30 s by default), so a peer that died or never signals makes the caller fail instead of
// hang.
bool waitFor(const QString &dir, const char *name, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(QDir(dir).filePath(QLatin1String(name)))) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Binds series, number and author to S, N and C. ID is left to the table's key, which SetUp
// declares per backend.
void insertRow(Database &d, const QString &series, int number, const QString &who)
{
    d.exec(QStringLiteral("INSERT INTO TB_NUMERI (SERIE, NUMERO, CHI) VALUES (:S, :N, :C)"),
           {{QStringLiteral("S"), series}, {QStringLiteral("N"), number}, {QStringLiteral("C"), who}});
}

// The other workstation. Arguments: role, backend, location, then the role's own.
int helper(const QStringList &args)
{
    // The arguments start two places further on than in the list built by Locking::start, where
    // the role follows --helper. value() gives an empty string for a missing argument, which
    // matches no role and ends at return 5.
    const QString role = args.value(2);
    const auto backend = Backend(args.value(3).toInt());
    const QString location = args.value(4);
    // Exit codes: 0 for success, 1 when a DbError escaped, 2 when the blocked write went through,
    // 3 when a marker never appeared, 4 when the connection stayed in a transaction, and 5 for an
    // unknown role. The tests print stdout when the code is not 0.
    try {
        if (role == QLatin1String("number")) {
            // Numbers of one series, each read and written under the series lock.
            Database &d = Database::open(QStringLiteral("H"), paramsFor(backend, location, 20));
            // Arguments 5, 6 and 7 are the series, the number of units, and the author written
            // into CHI.
            const QString series = args.value(5), who = args.value(7);
            for (int i = 0; i < args.value(6).toInt(); ++i) {
                // Every other unit holds the lock from its start; the others take it after a read,
                // as a document's save does: that read must not hide the last number.
                std::optional<Transaction> tr;
                if (i % 2 == 1) {
                    tr.emplace(d, series);
                } else {
                    tr.emplace(d, TransactionMode::Numbering);
                    // The result is discarded. The statement only makes the unit read before it
                    // takes the lock.
                    d.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_BLOCCO"));
                    d.lockSeries(series);
                }
                // Max is read after the lock is held. For a series with no rows, Max is NULL and
                // toInt gives 0, so the first number is 1. If the peer committed 5 while this unit
                // waited, the read sees 5 and 6 is inserted.
                const int n = d.scalar(QStringLiteral("SELECT Max(NUMERO) FROM TB_NUMERI WHERE SERIE = :S"),
                                       {{QStringLiteral("S"), series}})
                                  .toInt();
                insertRow(d, series, n + 1, who);
                tr->commit();
            }
            return 0;
        }
        // Handshake with the test at 221. This role commits B 1 and touches committed. The test
        // locks row K=1 and touches locked. This role's write then fails past its one-unit wait,
        // and it touches failed. The test commits and touches released, and this role writes B 3.
        if (role == QLatin1String("blocked")) {
            const QString dir = args.value(5);
            Database &d = Database::open(QStringLiteral("H"), paramsFor(backend, location, 1));
            {
                Transaction tr(d);
                insertRow(d, QStringLiteral("B"), 1, QStringLiteral("prima"));
                tr.commit();
            }
            touch(dir, "committed");
            if (!waitFor(dir, "locked"))
                return 3;
            // The insert or the update waits on the test's lock and throws once the wait runs out.
            // The B 2 row goes back with it, which is why the test expects only rows 1 and 3.
            try {
                Transaction tr(d);
                insertRow(d, QStringLiteral("B"), 2, QStringLiteral("persa"));
                d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 1"));
                tr.commit();
                return 2; // the lock did not stop it
            } catch (const DbError &e) {
                // Prints the message and isBusy as 0 or 1 on separate lines. The test reads them
                // by line index.
                std::printf("%s\n%d\n", e.message().toUtf8().constData(), int(e.isBusy()));
            }
            // A failed unit must leave the connection outside any transaction. Otherwise the next
            // Transaction would be a scope inside the dead one.
            if (d.inTransaction())
                return 4;
            touch(dir, "failed");
            if (!waitFor(dir, "released"))
                return 3;
            // The same connection writes again, so a busy failure must leave it usable. V goes
            // from the test's 1 to 2.
            Transaction tr(d);
            insertRow(d, QStringLiteral("B"), 3, QStringLiteral("dopo"));
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 1"));
            tr.commit();
            return 0;
        }
        if (role == QLatin1String("cross")) {
            // Row 2 then row 1, while the test takes row 1 then row 2.
            const QString dir = args.value(5);
            Database &d = Database::open(QStringLiteral("H"), paramsFor(backend, location, 20));
            // Counts attempts so the test can check how many times this unit ran.
            int runs = 0;
            retryOnDeadlock(d, [&] {
                ++runs;
                Transaction tr(d);
                d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 2"));
                touch(dir, "holds2");
                // Only the first attempt waits for holds1, which forces the two transactions to
                // lock rows in opposite order. A second attempt skips the wait, because the test
                // may already have finished.
                if (runs == 1 && !waitFor(dir, "holds1"))
                    throw DbError(QStringLiteral("no cross"));
                d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 1"));
                tr.commit();
            });
            // Printed so the test can add it to its own run count.
            std::printf("%d\n", runs);
            return 0;
        }
        if (role == QLatin1String("write")) {
            // A single write with a two-unit wait. The test at 246 needs it to succeed while that
            // process still has reads open.
            Database &d = Database::open(QStringLiteral("H"), paramsFor(backend, location, 2));
            Transaction tr(d);
            insertRow(d, QStringLiteral("W"), 1, QStringLiteral("scrittore"));
            tr.commit();
            return 0;
        }
    } catch (const DbError &e) {
        std::printf("%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 5;
}

// Parameterised by backend. Each test gets a new TestDatabase with TB_NUMERI empty and TB_BLOCCO
// holding the row K=1 with V=0.
class Locking : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        // On SQLite an INTEGER PRIMARY KEY fills itself. The other backends need AUTO_INCREMENT,
        // so that insertRow can leave ID out.
        const QString key = GetParam() == Backend::SQLite
                                ? QStringLiteral("INTEGER PRIMARY KEY")
                                : QStringLiteral("INTEGER PRIMARY KEY AUTO_INCREMENT");
        t->db().exec(QStringLiteral(
                         "CREATE TABLE TB_NUMERI (ID %1, SERIE VARCHAR(10), NUMERO INTEGER, CHI VARCHAR(20))")
                         .arg(key));
        t->db().exec(QStringLiteral("CREATE TABLE TB_BLOCCO (K INTEGER PRIMARY KEY, V INTEGER)"));
        t->db().exec(QStringLiteral("INSERT INTO TB_BLOCCO VALUES (1, 0)"));
        t->db().invalidateStructure();
    }

    // Builds the arguments in the order helper reads them. The backend argument overrides the
    // test's parameter, which is how one process runs through ODBC. The fixture owns the processes
    // for the whole test. EXPECT is used rather than ASSERT because gtest allows ASSERT only in
    // functions returning void.
    QProcess *start(const QStringList &roleArgs, std::optional<Backend> backend = std::nullopt)
    {
        QStringList args{QStringLiteral("--helper"), roleArgs.value(0),
                         QString::number(int(backend.value_or(GetParam()))), t->location()};
        args << roleArgs.mid(1);
        processes.push_back(testmain::startHelper(args));
        QProcess *p = processes.back().get();
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // Static and void so that ASSERT_TRUE can be used. A failed ASSERT returns only from finish,
    // not from the test. The two-minute default covers 200 numbering units per process.
    static void finish(QProcess *p, int ms = 120000)
    {
        ASSERT_TRUE(p->waitForFinished(ms));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    }

    // Returns one "NUMERO CHI" string per row, sorted by number, for example "1 prima".
    QStringList rows(const QString &series)
    {
        Query q(QStringLiteral("ARCHIVIO_DATI"));
        q.SQL << QStringLiteral("SELECT NUMERO, CHI FROM TB_NUMERI WHERE SERIE = :S ORDER BY NUMERO");
        q.SetParam(QStringLiteral("S"), series);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString() + QLatin1Char(' ') + q.Fields(1).AsString();
        return out;
    }

    std::unique_ptr<testdb::TestDatabase> t;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_P(Locking, TwoWorkstationsNumberingOneSeriesNeverGetTheSameNumber)
{
    // Arguments: series FT, 200 units, author a.
    QProcess *a =
        start({QStringLiteral("number"), QStringLiteral("FT"), QStringLiteral("200"), QStringLiteral("a")});
    // On the server one workstation connects directly and the other through ODBC.
    const bool mixed = GetParam() == Backend::MariaDB && !qEnvironmentVariableIsEmpty("ZUP_TEST_ODBC_DSN");
    // When mixed is set, b reaches the same server through ODBC. The series lock must then hold
    // across both drivers.
    QProcess *b =
        start({QStringLiteral("number"), QStringLiteral("FT"), QStringLiteral("200"), QStringLiteral("b")},
              mixed ? std::optional<Backend>(Backend::ODBC) : std::nullopt);
    finish(a);
    finish(b);
    // On exit 1, stdout carries the helper's DbError message.
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardOutput().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardOutput().toStdString();
    const QStringList got = rows(QStringLiteral("FT"));
    QSet<int> numbers;
    for (const QString &r : got)
        numbers.insert(r.section(QLatin1Char(' '), 0, 0).toInt());
    // 2 × 200 units give 400 rows. 400 distinct values that include 1 and 400, each one past the
    // maximum at its time, can only be exactly 1 to 400, so no number was given twice.
    EXPECT_EQ(got.size(), 400);
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_TRUE(numbers.contains(1) && numbers.contains(400));
}

TEST_P(Locking, AWriterBlockedPastTheWaitIsToldAndKeepsWhatItCommitted)
{
    const QString dir = t->tempDir();
    QProcess *other = start({QStringLiteral("blocked"), dir});
    ASSERT_TRUE(waitFor(dir, "committed"));
    {
        // The test's transaction takes row K=1 first. It touches locked only after the update, so
        // the helper's attempt certainly meets the lock.
        Transaction tr(t->db());
        t->db().exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 1"));
        touch(dir, "locked");
        // The lock is kept until the helper reports its failure. Committing earlier would let the
        // helper's write succeed.
        ASSERT_TRUE(waitFor(dir, "failed")) << other->readAllStandardOutput().toStdString();
        tr.commit();
    }
    touch(dir, "released");
    finish(other);
    const QStringList out = QString::fromUtf8(other->readAllStandardOutput()).split(QLatin1Char('\n'));
    EXPECT_EQ(other->exitCode(), 0) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        out.value(0).startsWith(QStringLiteral("I dati non sono stati salvati: un'altra postazione sta "
                                               "scrivendo nell'archivio")))
        << out.value(0).toStdString();
    EXPECT_EQ(out.value(1), QStringLiteral("1")); // isBusy()
    EXPECT_EQ(rows(QStringLiteral("B")), (QStringList{QStringLiteral("1 prima"), QStringLiteral("3 dopo")}));
    // 2 is the test's +1 plus the helper's third unit. The failed unit's +1 is not there.
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT V FROM TB_BLOCCO WHERE K = 1")).toInt(), 2);
}

TEST_P(Locking, AnOpenDataSetNeverBlocksAnotherWorkstationsWrite)
{
    // 300 rows in series R, so both reads below still have rows left when the writer runs.
    for (int i = 0; i < 300; ++i)
        insertRow(t->db(), QStringLiteral("R"), i, QStringLiteral("x"));
    Query open(QStringLiteral("ARCHIVIO_DATI"));
    open.SQL << QStringLiteral("SELECT * FROM TB_NUMERI");
    open.Open();
    // A statement of our own left half-read as well.
    QSqlQuery halfRead(t->db().sql());
    ASSERT_TRUE(halfRead.exec(QStringLiteral("SELECT * FROM TB_NUMERI")) && halfRead.next());

    // If either open read blocked writers, the helper's two-unit wait would run out and it would
    // exit with 1.
    QProcess *writer = start({QStringLiteral("write")});
    finish(writer);
    EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardOutput().toStdString();
    halfRead.finish();
    EXPECT_EQ(rows(QStringLiteral("W")), QStringList{QStringLiteral("1 scrittore")});
    // WAL lets readers and a writer work on the file at the same time.
    if (GetParam() == Backend::SQLite) {
        EXPECT_EQ(t->db().journalMode(), QStringLiteral("wal"));
    }
}

TEST_P(Locking, ADeadlockedUnitRunsAgainAndEachUnitIsStoredOnce)
{
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "SQLite serialises writers when their transaction begins";
    // The second row, so the two processes can lock rows in crossing order.
    t->db().exec(QStringLiteral("INSERT INTO TB_BLOCCO VALUES (2, 0)"));
    const QString dir = t->tempDir();
    QProcess *other = start({QStringLiteral("cross"), dir});
    // The helper already holds row 2. The test takes row 1 and then asks for row 2, while the
    // helper asks for row 1, which closes the cycle.
    ASSERT_TRUE(waitFor(dir, "holds2"));
    int runs = 0;
    bool sawDeadlock = false;
    retryOnDeadlock(t->db(), [&] {
        ++runs;
        try {
            Transaction tr(t->db());
            t->db().exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 10 WHERE K = 1"));
            touch(dir, "holds1");
            // The pause gives the helper time to block on row 1 before the test asks for row 2.
            QThread::msleep(200);
            t->db().exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 10 WHERE K = 2"));
            tr.commit();
        } catch (const DbError &e) {
            // Records whether any attempt failed on a deadlock, then rethrows so that
            // retryOnDeadlock decides whether to run again.
            sawDeadlock = sawDeadlock || e.isDeadlock();
            throw;
        }
    });
    finish(other);
    const QString out = QString::fromUtf8(other->readAllStandardOutput()).trimmed();
    ASSERT_EQ(other->exitCode(), 0) << out.toStdString();
    // One of the two was the server's victim and ran again; neither unit is lost or doubled.
    EXPECT_EQ(runs + out.toInt(), 3) << runs << " " << out.toStdString();
    EXPECT_EQ(sawDeadlock, runs == 2);
    // Each row gets +1 from the helper's unit and +10 from the test's, each once: 0 + 1 + 10 = 11.
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT V FROM TB_BLOCCO WHERE K = 1")).toInt(), 11);
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT V FROM TB_BLOCCO WHERE K = 2")).toInt(), 11);
}

TEST(Deadlock, OnlyAUnitOfItsOwnIsRunAgain)
{
    testdb::TestDatabase t(Backend::SQLite);
    int runs = 0;
    // The fourth argument true marks the busy error as a deadlock, the same construct the test at
    // 328 checks with isDeadlock.
    const auto deadlocked = [&] {
        ++runs;
        throw DbError::busy(QStringLiteral("stallo"), QString(), QString(), true);
    };
    // With a limit of 3, the unit runs three times and the last error reaches the caller.
    EXPECT_THROW(retryOnDeadlock(t.db(), deadlocked, 3), DbError);
    EXPECT_EQ(runs, 3);
    runs = 0;
    {
        // Inside a caller's transaction the caller's unit is the one to run again.
        Transaction tr(t.db());
        // Inside an open transaction the unit runs only once, and the error goes to the caller.
        EXPECT_THROW(retryOnDeadlock(t.db(), deadlocked), DbError);
        EXPECT_EQ(runs, 1);
    }
    runs = 0;
    // A busy error without the deadlock flag is not run again.
    EXPECT_THROW(retryOnDeadlock(t.db(),
                                 [&] {
                                     ++runs;
                                     throw DbError::busy(QStringLiteral("attesa scaduta"));
                                 }),
                 DbError);
    EXPECT_EQ(runs, 1);
}

TEST_P(Locking, AScopeInsideAnotherIsASavepointAndOnlyTheOutermostCommits)
{
    Database &d = t->db();
    const auto v = [&](int k) {
        return d.scalar(QStringLiteral("SELECT V FROM TB_BLOCCO WHERE K = %1").arg(k)).toInt();
    };
    d.exec(QStringLiteral("INSERT INTO TB_BLOCCO VALUES (2, 0)"));
    {
        Transaction outer(d);
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 1 WHERE K = 1"));
        try {
            Transaction inner(d);
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 5 WHERE K = 2"));
            // Throwing leaves inner without commit, which takes back only its own work.
            throw DbError(QStringLiteral("guasto"));
        } catch (const DbError &) {
        }
        // The inner scope's work is undone; the outer goes on inside its transaction.
        EXPECT_TRUE(d.inTransaction());
        EXPECT_EQ(v(2), 0);
        {
            Transaction inner(d);
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 7 WHERE K = 2"));
            // This commit keeps the inner work within the outer transaction, which is still open.
            inner.commit();
        }
        EXPECT_TRUE(d.inTransaction());
        // Nothing committed yet: the outer scope fails and takes everything back.
    }
    EXPECT_EQ(v(1), 0);
    EXPECT_EQ(v(2), 0);
    {
        Transaction outer(d);
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 1 WHERE K = 1"));
        {
            Transaction inner(d);
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 7 WHERE K = 2"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(v(1), 1);
    EXPECT_EQ(v(2), 7);

    // A deadlock inside: the outer transaction is doomed. Nothing more runs, not even in
    // autocommit, and the outermost commit reports the data as not saved.
    {
        Transaction outer(d);
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 2 WHERE K = 1"));
        try {
            Transaction inner(d);
            const DbError e = DbError::busy(QStringLiteral("stallo"), QString(), QString(), true);
            // noteFailure marks the connection, so that exec and beginTransaction throw until the
            // outer scope ends.
            d.noteFailure(e);
            throw e;
        } catch (const DbError &) {
        }
        EXPECT_TRUE(d.inTransaction());
        EXPECT_THROW(d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 9 WHERE K = 2")), DbError);
        EXPECT_THROW(d.beginTransaction(), DbError);
        try {
            // The commit throws with isDeadlock and ends the transaction, so v(1) and v(2) stay at
            // 1 and 7.
            outer.commit();
            ADD_FAILURE() << "commit of a doomed transaction";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isDeadlock());
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("I dati non sono stati salvati")));
        }
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(v(1), 1);
    EXPECT_EQ(v(2), 7);

    // The outermost unit runs again whole.
    int runs = 0, innerRuns = 0;
    // The inner retryOnDeadlock runs inside the outer transaction, so it does not repeat its unit,
    // as shown at 315. The error reaches the outer retry, which runs the whole unit again. That
    // gives runs 2 and innerRuns 2, and only the second run's +1 on each row stays: 1 to 2 and 7
    // to 8.
    retryOnDeadlock(d, [&] {
        ++runs;
        Transaction outer(d);
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 1"));
        retryOnDeadlock(d, [&] {
            ++innerRuns;
            Transaction inner(d);
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = V + 1 WHERE K = 2"));
            if (runs == 1) {
                const DbError e = DbError::busy(QStringLiteral("stallo"), QString(), QString(), true);
                d.noteFailure(e);
                throw e;
            }
            inner.commit();
        });
        outer.commit();
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(innerRuns, 2);
    EXPECT_EQ(v(1), 2);
    EXPECT_EQ(v(2), 8);
}

TEST_P(Locking, AJoinedScopeHasNoSavepointAndItsFailureLosesTheWholeTransaction)
{
    Database &d = t->db();
    const auto v = [&](int k) {
        return d.scalar(QStringLiteral("SELECT V FROM TB_BLOCCO WHERE K = %1").arg(k)).toInt();
    };
    d.exec(QStringLiteral("INSERT INTO TB_BLOCCO VALUES (2, 0)"));
    {
        Transaction outer(d);
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 1 WHERE K = 1"));
        try {
            // A joined scope opens no savepoint, so leaving it on an exception dooms the outer
            // transaction.
            Transaction inner(d, TransactionMode::Default, Nesting::Joined);
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 5 WHERE K = 2"));
            throw DbError(QStringLiteral("guasto"));
        } catch (const DbError &) {
        }
        // A caller that goes on anyway writes nothing more and cannot commit.
        EXPECT_TRUE(d.inTransaction());
        EXPECT_THROW(d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 9 WHERE K = 1")), DbError);
        try {
            outer.commit();
            ADD_FAILURE() << "commit after a joined scope failed";
        } catch (const DbError &e) {
            // The cause was a plain error, so the failed commit is not reported as busy.
            EXPECT_FALSE(e.isBusy());
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("I dati non sono stati salvati")));
        }
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(v(1), 0);
    EXPECT_EQ(v(2), 0);

    // Committed, its work is the outer one's; a savepoint inside it still works as one.
    {
        Transaction outer(d);
        {
            Transaction inner(d, TransactionMode::Default, Nesting::Joined);
            d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 3 WHERE K = 1"));
            try {
                // A normal scope inside the joined one still opens a savepoint. Its failure undoes
                // only V=6, leaving V=3.
                Transaction savepoint(d);
                d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 6 WHERE K = 1"));
                throw DbError(QStringLiteral("guasto"));
            } catch (const DbError &) {
            }
            // A joined commit stores nothing by itself. The outer commit stores both changes.
            inner.commit();
        }
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 4 WHERE K = 2"));
        outer.commit();
    }
    EXPECT_EQ(v(1), 3);
    EXPECT_EQ(v(2), 4);

    // Outside a transaction it is a transaction of its own.
    {
        // With no outer transaction the joined scope begins one. Leaving it without commit takes
        // V=8 back.
        Transaction alone(d, TransactionMode::Default, Nesting::Joined);
        d.exec(QStringLiteral("UPDATE TB_BLOCCO SET V = 8 WHERE K = 2"));
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(v(2), 4);
}

TEST_P(Locking, SeriesLockNeedsATransaction)
{
    // Outside a transaction, lockSeries throws.
    EXPECT_THROW(t->db().lockSeries(QStringLiteral("FT")), DbError);
    Transaction tr(t->db());
    EXPECT_NO_THROW(t->db().lockSeries(QStringLiteral("FT")));
    // The test at 554 shows the server lock name is a hash of the database and series, so a series
    // of any length gives a name of fixed length.
    EXPECT_NO_THROW(t->db().lockSeries(
        QStringLiteral("una serie dal nome molto lungo, oltre i 64 caratteri del server")));
    tr.commit();
}

TEST_P(Locking, ASeriesHeldElsewhereLeavesNothingOpen)
{
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "the server's named locks only";
    // Another workstation holds the series past this one's wait (one second).
    Database &altra = Database::open(QStringLiteral("ALTRA"), paramsFor(GetParam(), t->location(), 1));
    Transaction sua(altra, QStringLiteral("FT"));
    Database &d = Database::open(QStringLiteral("QUESTA"), paramsFor(GetParam(), t->location(), 1));
    // When dentro is false, the lock failure leaves no transaction. When it is true, the failed
    // scope dooms esterna, whose commit throws and ends it.
    for (const bool dentro : {false, true}) {
        std::optional<Transaction> esterna;
        if (dentro)
            esterna.emplace(d);
        try {
            Transaction tr(d, QStringLiteral("FT"));
            ADD_FAILURE() << "the lock was had";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.isBusy()) << e.message().toStdString();
        }
        EXPECT_EQ(d.inTransaction(), dentro);
        if (dentro) {
            // The scope inside was undone; the outer transaction can no longer be committed.
            EXPECT_THROW(esterna->commit(), DbError);
            EXPECT_FALSE(d.inTransaction());
        }
    }
    // Once it is free the series is had, and a second lock of it in the unit runs nothing.
    sua.commit();
    int lockStatements = 0;
    // The hook is set on Database itself, not on one connection, so it counts statements from
    // every connection. It is cleared at 528 so later tests are not counted.
    Database::setStatementHook([&](Database &, const QString &statement) {
        lockStatements += statement.contains(QStringLiteral("GET_LOCK"));
    });
    {
        Transaction tr(d, QStringLiteral("FT"));
        // The series is already held in this unit, so a second lock sends no GET_LOCK statement.
        // The count stays at 1.
        d.lockSeries(QStringLiteral("FT"));
        tr.commit();
    }
    Database::setStatementHook({});
    EXPECT_EQ(lockStatements, 1);
    Database::close(QStringLiteral("QUESTA"));
    Database::close(QStringLiteral("ALTRA"));
}

TEST_P(Locking, ANumberingUnitWhoseIsolationCannotBeSetDoesNotBegin)
{
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "the server's isolation only";
    Database &d = t->db();
    // Makes every statement that sets READ COMMITTED fail, as a server that refuses the isolation
    // change would. Neither kind of numbering unit may then begin.
    Database::setStatementHook([](Database &, const QString &statement) {
        if (statement.contains(QStringLiteral("READ COMMITTED")))
            throw DbError(QStringLiteral("rifiutato"), statement);
    });
    EXPECT_THROW(Transaction(d, TransactionMode::Numbering), DbError);
    EXPECT_FALSE(d.inTransaction());
    EXPECT_THROW(Transaction(d, QStringLiteral("FT")), DbError);
    EXPECT_FALSE(d.inTransaction());
    Database::setStatementHook({});
    Transaction tr(d, QStringLiteral("FT"));
    // With the hook cleared, a series unit runs at READ COMMITTED.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT @@SESSION.tx_isolation")).toString(),
              QStringLiteral("READ-COMMITTED"));
    tr.commit();
}

TEST_P(Locking, ANumberingUnitEndsWithItsLockFreeAndTheIsolationBack)
{
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "the server's named locks and isolation only";
    Database &d = t->db();
    // The name other workstations lock the series by, computed on the server.
    const QString libero =
        QStringLiteral("SELECT IS_FREE_LOCK(CONCAT('zup/', SHA1(CONCAT(DATABASE(), '/', 'FT'))))");
    const QString livello = QStringLiteral("SELECT @@SESSION.tx_isolation");
    // Four cases: committed or not, with the lock taken at the start or after the unit began. Each
    // case must end with the lock free and the session back at REPEATABLE-READ.
    for (const bool conferma : {true, false}) {
        for (const bool dallInizio : {true, false}) {
            {
                std::optional<Transaction> tr;
                if (dallInizio) {
                    tr.emplace(d, QStringLiteral("FT"));
                } else {
                    tr.emplace(d, TransactionMode::Numbering);
                    d.lockSeries(QStringLiteral("FT"));
                }
                EXPECT_EQ(d.scalar(libero).toInt(), 0);
                EXPECT_EQ(d.scalar(livello).toString(), QStringLiteral("READ-COMMITTED"));
                if (conferma)
                    tr->commit();
            }
            EXPECT_EQ(d.scalar(libero).toInt(), 1) << conferma << dallInizio;
            EXPECT_EQ(d.scalar(livello).toString(), QStringLiteral("REPEATABLE-READ"))
                << conferma << dallInizio;
        }
    }
}

// Each Locking test runs once for every backend that testdb reports as available, named by
// BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, Locking, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// SQLite keeps a transaction whose COMMIT failed open: here a deferred key fails at COMMIT.
TEST(CommitFailure, RollsBackReportsAndLeavesTheConnectionClean)
{
    testdb::TestDatabase t(Backend::SQLite);
    Database &d = t.db();
    d.exec(QStringLiteral("CREATE TABLE P (ID INTEGER PRIMARY KEY)"));
    d.exec(QStringLiteral(
        "CREATE TABLE F (ID INTEGER PRIMARY KEY, P INTEGER REFERENCES P(ID) DEFERRABLE INITIALLY "
        "DEFERRED)"));
    // Foreign keys are switched on through a raw statement. With the deferred key, inserting
    // parent 99, which does not exist, succeeds, and the failure comes only at COMMIT.
    QSqlQuery(d.sql()).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    try {
        Transaction tr(d);
        d.exec(QStringLiteral("INSERT INTO F VALUES (1, 99)"));
        tr.commit();
        FAIL() << "the commit succeeded";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("I dati non sono stati salvati: "))) << e.what();
        EXPECT_FALSE(e.isBusy());
    }
    // A failed COMMIT must roll back and end the transaction, so no row is left in F.
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM F")).toInt(), 0);
    // The next write starts and commits normally.
    Transaction tr(d);
    d.exec(QStringLiteral("INSERT INTO P VALUES (99)"));
    d.exec(QStringLiteral("INSERT INTO F VALUES (1, 99)"));
    tr.commit();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM F")).toInt(), 1);
}

TEST(Journal, WhereWalCannotBeSetTheRollbackJournalIsUsedAndLogged)
{
    QTemporaryDir dir;
    QStringList logged;
    // The sink captures the local logged by reference, so it is cleared at 632 before logged goes
    // out of scope.
    setLogSink([&logged](const QString &m) { logged << m; });
    ConnectionParams p;
    // A locking scheme without shared memory, as on a network share.
    p.file = QStringLiteral("file:") + dir.filePath(QStringLiteral("share.db")) +
             QStringLiteral("?vfs=unix-dotfile");
    Database &d = Database::open(QStringLiteral("SHARE"), p);
    EXPECT_EQ(d.journalMode(), QStringLiteral("delete"));
    d.exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    d.exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT A FROM T")).toInt(), 1);
    Database::close(QStringLiteral("SHARE"));
    setLogSink({});
    // The fallback is logged exactly once across open, use and close.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("giornale di rollback")))
        << logged.first().toStdString();
}

} // namespace

// An object at namespace scope, so it is constructed before main runs. It pairs the --helper flag,
// which Locking::start places first, with the helper function.
const testmain::HelperProcess kHelper("--helper", helper);
