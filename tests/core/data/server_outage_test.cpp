// A server stopped and started again under open connections, directly and through the ODBC
// source: while it is down every statement fails with the Italian message that the server cannot
// be reached (never an empty result, never "nothing found"); once it is back the next statement
// opens the connection again and runs. A transaction the outage cut is reported as not saved.
// The server is the test's own (the shared test server serves the other tests meanwhile).
// A failure a command meets is shown in Italian and written to the log, without the values bound.
// A server that stops answering (its process stopped) fails each action within the connection's
// timeouts, and a commit it never confirmed is reported as possibly stored. A statement the
// program gave up on while the server answers is ended on the server before the message. What the
// user reads of an outage or of a busy archive is Italian alone (the driver's text goes to the log).

#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/ui/protected_command.h"
#include "documents/document_store.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"

#include "support/test_environment.h"
#include "support/test_main_forms.h"
#include "support/text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

QString programma(const QString &nome)
{
    return QStandardPaths::findExecutable(
        nome, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/sbin")});
}

int portaLibera()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// A MariaDB server of the test, on 127.0.0.1, with MariaDB's default options.
class ServerDelTest
{
  public:
    bool prepara()
    {
        if (programma(QStringLiteral("mariadbd")).isEmpty() ||
            programma(QStringLiteral("mariadb-install-db")).isEmpty() || !m_dir.isValid())
            return false;
        m_porta = portaLibera();
        QProcess installa;
        installa.setProcessChannelMode(QProcess::MergedChannels);
        // its own temporary folder: the tests running beside it share and clean theirs
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TMPDIR"), m_dir.path());
        installa.setProcessEnvironment(ambiente);
        installa.start(programma(QStringLiteral("mariadb-install-db")),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + cartella(),
                        QStringLiteral("--user=") + utenteSistema(),
                        QStringLiteral("--auth-root-authentication-method=socket"),
                        QStringLiteral("--skip-test-db")});
        if (!installa.waitForFinished(120000) || installa.exitCode() != 0) {
            m_errore = QString::fromLocal8Bit(installa.readAll());
            return false;
        }
        // The ODBC source of the server, as a shop's source: without the program's timeouts.
        QFile odbcIni(m_dir.filePath(QStringLiteral("odbc.ini")));
        if (!odbcIni.open(QIODevice::WriteOnly))
            return false;
        odbcIni.write(QStringLiteral("[%1]\nDriver=%2\nSERVER=127.0.0.1\nPORT=%3\nDATABASE=prova\nOPTION=3\n"
                                     "CHARSET=utf8mb4\n")
                          .arg(kSorgente, driverOdbc())
                          .arg(m_porta)
                          .toUtf8());
        odbcIni.close();
        qputenv("ODBCINI", QFile::encodeName(odbcIni.fileName()));
        if (!avvia())
            return false;
        return sql(
            QStringLiteral("CREATE DATABASE prova; CREATE USER 'zup'@'127.0.0.1' IDENTIFIED BY 'pw-prova'; "
                           "GRANT ALL ON prova.* TO 'zup'@'127.0.0.1';"));
    }

    bool avvia()
    {
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(programma(QStringLiteral("mariadbd")),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + cartella(),
                        QStringLiteral("--socket=") + socket(), QStringLiteral("--port=%1").arg(m_porta),
                        QStringLiteral("--bind-address=127.0.0.1"),
                        QStringLiteral("--user=") + utenteSistema(),
                        QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("server.pid")),
                        QStringLiteral("--tmpdir=") + m_dir.path(), QStringLiteral("--skip-log-bin"),
                        QStringLiteral("--innodb-buffer-pool-size=32M")});
        for (int i = 0; i < 300; ++i) {
            if (sql(QStringLiteral("SELECT 1")))
                return true;
            if (m_server.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        m_errore = QString::fromLocal8Bit(m_server.readAll());
        return false;
    }

    // Stops and resumes the server's process, as a stalled disk or a paused virtual machine does.
    // The stop is awaited: a thread that has not stopped yet could still answer the next statement.
    void congela()
    {
        const pid_t pid = pid_t(m_server.processId());
        ::kill(pid, SIGSTOP);
        m_congelato = true;
        const QDir thread(QStringLiteral("/proc/%1/task").arg(pid));
        const auto fermi = [&] {
            for (const QString &t : thread.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile stat(thread.filePath(t + QStringLiteral("/stat")));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                // "pid (name) S ...": the state follows the name's closing bracket
                const QByteArray riga = stat.readAll();
                const qsizetype dopo = riga.lastIndexOf(')');
                if (dopo < 0 || dopo + 2 >= riga.size() || (riga[dopo + 2] != 'T' && riga[dopo + 2] != 't'))
                    return false;
            }
            return true;
        };
        for (int i = 0; i < 500 && !fermi(); ++i)
            QThread::msleep(2);
    }
    void scongela()
    {
        ::kill(pid_t(m_server.processId()), SIGCONT);
        m_congelato = false;
    }

    void ferma()
    {
        if (m_congelato)
            scongela();
        m_server.terminate();
        if (!m_server.waitForFinished(60000))
            m_server.kill();
        m_server.waitForFinished(10000);
    }

    // Ends the server's process at once (a crash, a power cut): what it had not committed is lost.
    void uccidi()
    {
        m_server.kill();
        m_server.waitForFinished(10000);
        m_congelato = false;
    }

    ~ServerDelTest()
    {
        if (m_server.state() != QProcess::NotRunning)
            ferma();
    }

    db::ConnectionParams parametri(db::Backend accesso) const
    {
        db::ConnectionParams p;
        p.backend = accesso;
        p.host = QStringLiteral("127.0.0.1");
        p.port = m_porta;
        p.database = QStringLiteral("prova");
        p.user = QStringLiteral("zup");
        p.password = QStringLiteral("pw-prova");
        if (accesso == db::Backend::ODBC)
            p.dsn = kSorgente;
        return p;
    }

    QString errore() const { return m_errore; }

    static QString driverOdbc()
    {
        const QDir lib(QStringLiteral("/usr/lib"));
        for (const QString &sotto : lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs)) {
            const QString f = lib.filePath(sotto + QStringLiteral("/odbc/libmaodbc.so"));
            if (QFile::exists(f))
                return f;
        }
        return QString();
    }

  private:
    QString cartella() const { return m_dir.filePath(QStringLiteral("dati")); }
    QString socket() const { return m_dir.filePath(QStringLiteral("server.sock")); }
    static QString utenteSistema()
    {
        const passwd *pw = ::getpwuid(::geteuid());
        return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
    }

    // Runs statements as the server's administrator, through its socket.
    bool sql(const QString &istruzioni) const
    {
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(programma(QStringLiteral("mariadb")),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                      QStringLiteral("-u") + utenteSistema(), QStringLiteral("-e"), istruzioni});
        return client.waitForFinished(30000) && client.exitStatus() == QProcess::NormalExit &&
               client.exitCode() == 0;
    }

    static inline const QString kSorgente = QStringLiteral("ZUP_INTERRUZIONE");
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_porta = 0;
    bool m_congelato = false;
    QString m_errore;
};

class Interruzione : public ::testing::TestWithParam<db::Backend>
{
  protected:
    static void SetUpTestSuite()
    {
        server = new ServerDelTest;
        if (!server->prepara()) {
            ADD_FAILURE() << "server del test non avviato: " << server->errore().toStdString();
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (programma(QStringLiteral("mariadbd")).isEmpty())
            GTEST_SKIP() << "MariaDB non installato";
        if (GetParam() == db::Backend::ODBC && ServerDelTest::driverOdbc().isEmpty())
            GTEST_SKIP() << "MariaDB Connector/ODBC non installato";
        ASSERT_NE(server, nullptr);
        nome = s("INTERRUZIONE_") + QString::number(int(GetParam()));
        db::Database &d = db::Database::open(nome, server->parametri(GetParam()));
        d.exec(s("DROP TABLE IF EXISTS CLIENTI"));
        d.exec(s("CREATE TABLE CLIENTI (CODICE INT PRIMARY KEY, NOME VARCHAR(40))"));
        d.exec(s("INSERT INTO CLIENTI (CODICE, NOME) VALUES (1, 'Cartoleria Rossi')"));
    }
    void TearDown() override { db::Database::close(nome); }

    db::Database &archivio() const { return db::Database::byName(nome); }

    // Runs work and hands back the error it raised (none: an empty message).
    static db::DbError errore(const std::function<void()> &lavoro)
    {
        try {
            lavoro();
        } catch (const db::DbError &e) {
            return e;
        }
        return db::DbError(QString());
    }

    // The Italian message alone: no text of the driver or of the server.
    static void soloItaliano(const QString &messaggio, const QString &driver = QString())
    {
        for (const char *inglese : {"Lost connection", "timeout", "Timeout", "gone away", "QMYSQL", "QODBC",
                                    "Lock wait", "try restarting", "Can't connect", "[ma-", "HYT0", "08S01"})
            EXPECT_FALSE(messaggio.contains(QLatin1String(inglese))) << messaggio.toStdString();
        if (!driver.isEmpty())
            EXPECT_FALSE(messaggio.contains(driver)) << messaggio.toStdString();
    }

    static inline ServerDelTest *server = nullptr;
    QString nome;
};

} // namespace

TEST_P(Interruzione, StatementsDuringTheOutageSaySoAndTheNextOneAfterItReconnects)
{
    db::Database &d = archivio();
    server->ferma();

    // Each way of reading fails with the message, never with no rows.
    const db::DbError lettura = errore([&] { d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")); });
    EXPECT_TRUE(lettura.isConnectionLost()) << lettura.message().toStdString();
    EXPECT_TRUE(lettura.message().startsWith(s("Il server dell'archivio non è raggiungibile")))
        << lettura.message().toStdString();
    EXPECT_FALSE(lettura.driverText().isEmpty());
    db::Query q(nome);
    q.SQL << s("SELECT * FROM CLIENTI");
    EXPECT_TRUE(errore([&] { q.Open(); }).isConnectionLost());
    EXPECT_FALSE(q.Active());
    db::Query selezione(nome);
    EXPECT_TRUE(errore([&] { Q_SELEZIONE(selezione, s("CLIENTI"), s("CODICE = 1")); }).isConnectionLost());
    EXPECT_TRUE(
        errore([&] { d.exec(s("UPDATE CLIENTI SET NOME = 'x' WHERE CODICE = 1")); }).isConnectionLost());
    EXPECT_TRUE(errore([&] { db::Transaction t(d); }).isConnectionLost());

    ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
    EXPECT_EQ(d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")).toString(), s("Cartoleria Rossi"));
    EXPECT_TRUE(Q_SELEZIONE(selezione, s("CLIENTI"), s("CODICE = 1")));
    // The session is the program's again (strict values, our collation).
    EXPECT_EQ(d.scalar(s("SELECT @@collation_connection")).toString(), QLatin1String(db::kMariaDbCollation));
    EXPECT_TRUE(d.scalar(s("SELECT @@sql_mode")).toString().contains(s("NO_BACKSLASH_ESCAPES")));
}

TEST_P(Interruzione, AfterARestartTheFirstStatementReconnectsByItself)
{
    db::Database &d = archivio();
    server->ferma();
    ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
    // Nothing ran during the outage: the connection is found lost by the next read, the next
    // write and the next transaction, each opened again at once.
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI")).toInt(), 1);
    server->ferma();
    ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
    // A write outside a transaction after a pause: the connection is checked first, so the write
    // runs once, on the new connection.
    QThread::msleep(1100);
    d.exec(s("UPDATE CLIENTI SET NOME = 'Cartoleria Rossi srl' WHERE CODICE = 1"));
    EXPECT_EQ(d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")).toString(), s("Cartoleria Rossi srl"));
    server->ferma();
    ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
    {
        db::Transaction t(d);
        d.exec(s("INSERT INTO CLIENTI (CODICE, NOME) VALUES (2, 'Libreria Bianchi')"));
        t.commit();
    }
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI")).toInt(), 2);
}

TEST_P(Interruzione, AfterARestartEveryWayOfReadingAndWritingRunsOnAnIdleConnection)
{
    // Each way on a connection of its own, left idle while the server restarts: each is the first
    // statement its connection runs afterwards.
    using Via = std::function<QString(db::Database &)>;
    const QVariantList uno{1};
    const QString nomeDi = s("SELECT NOME FROM CLIENTI WHERE CODICE = ?");
    const std::vector<std::pair<const char *, Via>> vie = {
        {"righe lette in blocco",
         [&](db::Database &d) {
             bound::Rows r(d, nomeDi, uno);
             return r.next() ? r.text(0) : QString();
         }},
        {"valore singolo", [&](db::Database &d) { return bound::scalar(d, nomeDi, uno).toString(); }},
        {"righe lette una alla volta",
         [&](db::Database &d) {
             bound::Cursor c(d, nomeDi, uno);
             return c.next() ? c.text(0) : QString();
         }},
        {"scrittura con valori",
         [&](db::Database &d) {
             bound::exec(d, s("UPDATE CLIENTI SET NOME = ? WHERE CODICE = ?"), {s("Cartoleria Rossi"), 1});
             return bound::scalar(d, nomeDi, uno).toString();
         }},
        {"transazione",
         [&](db::Database &d) {
             db::Transaction t(d);
             const QString nome = bound::scalar(d, nomeDi + bound::forUpdate(d), uno).toString();
             bound::exec(d, s("UPDATE CLIENTI SET NOME = ? WHERE CODICE = ?"), {nome, 1});
             t.commit();
             return nome;
         }},
        {"insieme di dati",
         [](db::Database &d) {
             db::Query q(d.name());
             return Q_SELEZIONE(q, s("CLIENTI"), s("CODICE = 1")) ? q.FieldByName(s("NOME")).AsString()
                                                                  : QString();
         }},
        {"istruzione dell'archivio",
         [](db::Database &d) { return d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")).toString(); }},
        {"conteggio",
         [&](db::Database &d) {
             return db::countRows(d, s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = ?"), uno) == 1
                        ? s("Cartoleria Rossi")
                        : QString();
         }},
    };
    std::vector<QString> collegamenti;
    for (size_t i = 0; i < vie.size(); ++i) {
        collegamenti.push_back(nome + QLatin1Char('_') + QString::number(i));
        db::Database::open(collegamenti.back(), server->parametri(GetParam()));
    }
    struct Chiudi {
        const std::vector<QString> &nomi;
        ~Chiudi()
        {
            for (const QString &n : nomi)
                db::Database::close(n);
        }
    } chiudi{collegamenti};

    testenv::Ambiente ambiente;
    server->ferma();
    // A failure in between: the Italian message, and a line in the log without the value bound.
    db::Database &d = archivio();
    EXPECT_FALSE(ESEGUI_PROTETTO([&] { bound::Rows r(d, nomeDi, {s("valore-riservato")}); }));
    ASSERT_EQ(ambiente.messaggi->messages.size(), 1);
    EXPECT_TRUE(ambiente.messaggi->messages.first().startsWith(s("Il server dell'archivio non")))
        << ambiente.messaggi->messages.first().toStdString();
    const QStringList righe = testenv::Ambiente::log(s(".log")).split(s("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 1);
    EXPECT_TRUE(righe.first().contains(s("Errore dell'archivio: Il server dell'archivio non")))
        << righe.first().toStdString();
    EXPECT_TRUE(righe.first().contains(s("[codice 20"))) << righe.first().toStdString();
    EXPECT_FALSE(righe.first().contains(s("valore-riservato")));
    EXPECT_FALSE(righe.first().contains(s("SELECT")));

    ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
    for (size_t i = 0; i < vie.size(); ++i) {
        SCOPED_TRACE(vie[i].first);
        try {
            EXPECT_EQ(vie[i].second(db::Database::byName(collegamenti[i])), s("Cartoleria Rossi"));
        } catch (const db::DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    // The connection the failure found lost works again too, its kept statements prepared anew.
    EXPECT_EQ(vie.front().second(d), s("Cartoleria Rossi"));
}

TEST_P(Interruzione, ATransactionTheOutageCutIsReportedNotSaved)
{
    db::Database &d = archivio();
    const db::DbError e = errore([&] {
        db::Transaction t(d);
        d.exec(s("INSERT INTO CLIENTI (CODICE, NOME) VALUES (3, 'Edicola Verdi')"));
        server->ferma();
        ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
        d.exec(s("INSERT INTO CLIENTI (CODICE, NOME) VALUES (4, 'Cartolibreria Neri')"));
        t.commit();
    });
    EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(s("i dati non sono stati salvati"))) << e.message().toStdString();
    EXPECT_FALSE(d.inTransaction());
    // Nothing of it is stored, and the connection works again.
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE IN (3, 4)")).toInt(), 0);
}

TEST_P(Interruzione, AServerThatStopsAnsweringFailsEachActionWithinTheTimeouts)
{
    db::ConnectionParams p = server->parametri(GetParam());
    p.connectTimeoutSeconds = 2;
    p.readTimeoutSeconds = 5;
    p.lockWaitSeconds = 1;
    // Two connections, each idle when the server stops: one reads, the other saves.
    const QString breve = nome + s("_BREVE"), altra = nome + s("_ALTRA");
    db::Database &d = db::Database::open(breve, p);
    db::Database &e = db::Database::open(altra, p);
    struct Chiudi {
        QStringList nomi;
        ~Chiudi()
        {
            db::Database::setCommitHook({});
            server->scongela();
            for (const QString &n : nomi)
                db::Database::close(n);
        }
    } chiudi{{breve, altra}};
    testenv::Ambiente ambiente;
    // Each ends once, within the answer's and the connection's waits (a wait run again per retry
    // would pass the bound), with the outage message and one line in the log.
    const qint64 limite = (p.readTimeoutSeconds + p.connectTimeoutSeconds + 4) * 1000;
    int righe = 0;
    const auto azione = [&](const char *quale, const std::function<void()> &lavoro) {
        SCOPED_TRACE(quale);
        ambiente.messaggi->messages.clear();
        QElapsedTimer tempo;
        tempo.start();
        EXPECT_FALSE(ESEGUI_PROTETTO(lavoro));
        EXPECT_LT(tempo.elapsed(), limite);
        EXPECT_EQ(ambiente.messaggi->messages.size(), 1);
        const QString messaggio = ambiente.messaggi->messages.value(0);
        const QStringList log = testenv::Ambiente::log(s(".log")).split(s("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(log.size(), ++righe);
        EXPECT_TRUE(log.value(log.size() - 1).contains(messaggio.simplified()));
        // The driver's text in the log, never on the screen.
        soloItaliano(messaggio);
        EXPECT_TRUE(log.value(log.size() - 1).contains(s("[driver: ")))
            << log.value(log.size() - 1).toStdString();
        return messaggio;
    };
    const auto salva = [](db::Database &su, int codice) {
        db::Transaction t(su);
        su.exec(s("INSERT INTO CLIENTI (CODICE, NOME) VALUES (%1, 'Edicola Verdi')").arg(codice));
        t.commit();
    };
    QThread::msleep(1100); // the connection idle, as a window left open
    server->congela();
    // The server is up but does not answer: said so (never that it cannot be reached), and no
    // connection of it is ended (that would need an answer).
    const QString lettura =
        azione("lettura", [&] { d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")); });
    EXPECT_TRUE(lettura.startsWith(s("Il server dell'archivio non risponde"))) << lettura.toStdString();
    const QString salvataggio = azione("salvataggio", [&] { salva(e, 5); });
    EXPECT_TRUE(salvataggio.startsWith(s("Il server dell'archivio non risponde")))
        << salvataggio.toStdString();
    const QString ancora = azione("di nuovo", [&] { d.scalar(s("SELECT COUNT(*) FROM CLIENTI")); });
    EXPECT_TRUE(ancora.startsWith(s("Il server dell'archivio non risponde"))) << ancora.toStdString();
    for (const QString &m : {lettura, salvataggio, ancora})
        EXPECT_FALSE(m.contains(s("entro l'attesa"))) << m.toStdString();
    server->scongela();
    EXPECT_EQ(d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")).toString(), s("Cartoleria Rossi"));
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 5")).toInt(), 0);
    // A commit sent and never confirmed: the data may be stored, to be checked before repeating.
    db::Database::setCommitHook([](db::Database &) { server->congela(); });
    const QString conferma = azione("conferma", [&] { salva(d, 6); });
    db::Database::setCommitHook({});
    EXPECT_TRUE(conferma.startsWith(s("Il server dell'archivio non risponde"))) << conferma.toStdString();
    EXPECT_TRUE(conferma.contains(s("potrebbero essere stati salvati"))) << conferma.toStdString();
    EXPECT_FALSE(conferma.contains(s("non sono stati salvati"))) << conferma.toStdString();
    server->scongela();
    QThread::msleep(1000); // the message read
    // The advice followed: the save repeated only when it is not stored.
    if (d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 6")).toInt() == 0)
        salva(d, 6);
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 6")).toInt(), 1);
    salva(e, 7);
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 7")).toInt(), 1);
    // A session waits for a table's layout as for a row.
    EXPECT_EQ(d.scalar(s("SELECT @@lock_wait_timeout")).toInt(), p.lockWaitSeconds);
}

// A commit sent to a server that stopped answering, then settled before saving again: while the
// server does not answer the outcome is not known (and nothing is sent again); once it answers, the
// connection given up on is ended there and awaited, and the row under the code says what became
// of the save: resumed, it may have stored it; killed (its process ended at once) and started again,
// it did not. Saved again
// only when nothing is stored: one row either way.
TEST_P(Interruzione, ACommitLeftInDoubtIsSettledBeforeTheSaveRunsAgain)
{
    db::ConnectionParams p = server->parametri(GetParam());
    p.connectTimeoutSeconds = 2;
    p.readTimeoutSeconds = 3;
    p.lockWaitSeconds = 1;
    const QString breve = nome + s("_DUBBIO");
    db::Database &d = db::Database::open(breve, p);
    struct Chiudi {
        QString nome;
        ~Chiudi()
        {
            db::Database::setCommitHook({});
            server->scongela();
            db::Database::close(nome);
        }
    } chiudi{breve};
    const auto salva = [&](int codice) {
        db::Transaction t(d);
        d.exec(s("INSERT INTO CLIENTI (CODICE, NOME) VALUES (%1, 'Edicola Verdi')").arg(codice));
        t.commit();
    };
    const QVariantMap scritto{{s("NOME"), s("Edicola Verdi")}};
    for (const bool riavviato : {false, true}) {
        SCOPED_TRACE(riavviato ? "server riavviato" : "server ripreso");
        const int codice = riavviato ? 9 : 8;
        db::Database::setCommitHook([](db::Database &) { server->congela(); });
        const db::DbError e = errore([&] { salva(codice); });
        db::Database::setCommitHook({});
        ASSERT_TRUE(e.isCommitInDoubt()) << e.message().toStdString();
        // Still frozen: not known, within the connect wait.
        QElapsedTimer tempo;
        tempo.start();
        EXPECT_EQ(documenti::accertaInserimento(d, s("CLIENTI"), s("CODICE"), codice, scritto),
                  documenti::EsitoInDubbio::NonNoto);
        EXPECT_LT(tempo.elapsed(), (p.connectTimeoutSeconds + 2) * 1000);
        if (riavviato) {
            server->uccidi();
            ASSERT_TRUE(server->avvia()) << server->errore().toStdString();
        } else {
            server->scongela();
        }
        const documenti::EsitoInDubbio esito =
            documenti::accertaInserimento(d, s("CLIENTI"), s("CODICE"), codice, scritto);
        ASSERT_NE(esito, documenti::EsitoInDubbio::NonNoto);
        ASSERT_NE(esito, documenti::EsitoInDubbio::Diverso);
        const int presenti =
            d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = %1").arg(codice)).toInt();
        EXPECT_EQ(presenti, esito == documenti::EsitoInDubbio::Salvato ? 1 : 0);
        if (riavviato)
            EXPECT_EQ(esito, documenti::EsitoInDubbio::NonSalvato);
        if (esito == documenti::EsitoInDubbio::NonSalvato)
            salva(codice);
        EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = %1").arg(codice)).toInt(), 1);
    }
    // A row under the code with other values is not the save's.
    EXPECT_EQ(documenti::accertaInserimento(d, s("CLIENTI"), s("CODICE"), 1, scritto),
              documenti::EsitoInDubbio::Diverso);
}

// A statement longer than the wait for an answer fails once, after that wait, and the next
// statement works; the same statement under LongStatements (the schema upgrade's) runs to its end.
TEST_P(Interruzione, AStatementLongerThanTheWaitFailsOnceAndRunsUnderLongStatements)
{
    db::ConnectionParams p = server->parametri(GetParam());
    p.readTimeoutSeconds = 2;
    p.lockWaitSeconds = 1;
    const QString lenta = nome + s("_LENTA");
    db::Database &d = db::Database::open(lenta, p);
    QElapsedTimer tempo;
    tempo.start();
    const db::DbError e = errore([&] { d.scalar(s("SELECT SLEEP(4)")); });
    EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    EXPECT_EQ(e.message(),
              s("Il server dell'archivio non ha risposto entro l'attesa: la lettura è stata interrotta."));
    EXPECT_LT(tempo.elapsed(), 3900); // not run again for a second wait
    EXPECT_EQ(d.scalar(s("SELECT COUNT(*) FROM CLIENTI")).toInt(), 1);
    {
        const db::LongStatements lunghe(d);
        EXPECT_EQ(d.scalar(s("SELECT SLEEP(3)")).toInt(), 0);
    }
    EXPECT_EQ(d.params().readTimeoutSeconds, 2);
    db::Database::close(lenta);
}

// A transaction's statement given up on after the answer wait is ended on the server (its
// connection killed there) before the message is shown: its row locks are free at once, and the
// message says that nothing was saved, with no advice to repeat what would fail the same way. A
// busy archive is said in Italian alone.
TEST_P(Interruzione, AStatementGivenUpOnIsEndedOnTheServerBeforeTheMessage)
{
    db::ConnectionParams p = server->parametri(GetParam());
    p.readTimeoutSeconds = 2;
    p.lockWaitSeconds = 1;
    const QString lenta = nome + s("_LENTA"), altra = nome + s("_ALTRA");
    db::Database &d = db::Database::open(lenta, p);
    db::Database &e = db::Database::open(altra, p);
    struct Chiudi {
        QStringList nomi;
        ~Chiudi()
        {
            for (const QString &n : nomi)
                db::Database::close(n);
        }
    } chiudi{{lenta, altra}};
    const auto presente = [&](qint64 thread) {
        return e.scalar(s("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(thread))
                   .toInt() > 0;
    };
    const qint64 primo = d.serverThread();
    ASSERT_GT(primo, 0);
    {
        db::Transaction t(d);
        d.exec(s("UPDATE CLIENTI SET NOME = 'Cartoleria Rossi & C.' WHERE CODICE = 1"));
        const db::DbError occupato =
            errore([&] { e.exec(s("UPDATE CLIENTI SET NOME = 'Rossi' WHERE CODICE = 1")); });
        EXPECT_TRUE(occupato.isBusy()) << occupato.message().toStdString();
        EXPECT_EQ(occupato.message(),
                  s("Un'altra postazione sta scrivendo nell'archivio e l'attesa è scaduta."));
        soloItaliano(occupato.message(), occupato.driverText());
        EXPECT_FALSE(occupato.driverText().isEmpty());

        const db::DbError lunga = errore([&] { d.scalar(s("SELECT SLEEP(6)")); });
        EXPECT_TRUE(presente(primo) == false) << "the statement given up on still runs";
        EXPECT_EQ(lunga.message(), s("Il server dell'archivio non ha risposto entro l'attesa: l'operazione è "
                                     "stata interrotta e i dati non sono stati salvati."));
        soloItaliano(lunga.message(), lunga.driverText());
        // Its row is free within the other's lock wait.
        QElapsedTimer tempo;
        tempo.start();
        EXPECT_NO_THROW(e.exec(s("UPDATE CLIENTI SET NOME = 'Rossi' WHERE CODICE = 1")));
        EXPECT_LT(tempo.elapsed(), 1000);
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_NE(d.serverThread(), primo);
    EXPECT_EQ(d.scalar(s("SELECT NOME FROM CLIENTI WHERE CODICE = 1")).toString(), s("Rossi"));
    EXPECT_EQ(d.params().readTimeoutSeconds, 2);
}

INSTANTIATE_TEST_SUITE_P(Accesso, Interruzione, ::testing::Values(db::Backend::MariaDB, db::Backend::ODBC),
                         [](const auto &info) {
                             return info.param == db::Backend::ODBC ? "ODBC" : "MariaDB";
                         });
