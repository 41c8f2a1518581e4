#pragma once
// What the benchmarks share: the archive opened on an upgraded SQLite file or on a new database
// of the test MariaDB server (the ZUP_TEST_MYSQL_* variables), prepared inserts to fill it, the
// run on each backend, and the percentiles of a run.

#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/registry/registry.h"
#include "reservations/engine.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <utility>
#include <vector>

namespace banco
{

struct Misura {
    double p50 = 0, p95 = 0;
};

inline Misura percentili(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Misura m;
    m.p50 = ms[ms.size() / 2];
    m.p95 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    return m;
}

// A statement run as the server's administrator.
inline void adminServer(const QString &sql)
{
    QSqlDatabase s = QSqlDatabase::contains(QStringLiteral("bench_admin"))
                         ? QSqlDatabase::database(QStringLiteral("bench_admin"))
                         : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_admin"));
    s.setHostName(qEnvironmentVariable("ZUP_TEST_MYSQL_HOST"));
    s.setPort(qEnvironmentVariableIntValue("ZUP_TEST_MYSQL_PORT"));
    s.setUserName(qEnvironmentVariable("ZUP_TEST_MYSQL_USER"));
    s.setPassword(qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD"));
    if (!s.isOpen() && !s.open())
        qFatal("%s", qPrintable(s.lastError().text()));
    QSqlQuery q(s);
    if (!q.exec(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
}

inline db::Database &archivio()
{
    return db::Database::byName(QStringLiteral("ARCHIVIO_DATI"));
}

// Prepared inserts of one table, in the caller's transaction. Values are stored in the form the
// program writes them (on SQLite a date as "yyyy-MM-dd hh:mm:ss").
class Inserimento
{
  public:
    explicit Inserimento(const QString &sql) : m_q(archivio().sql()), m_backend(archivio().backend())
    {
        if (!m_q.prepare(sql))
            qFatal("%s", qPrintable(m_q.lastError().text()));
    }
    void operator()(const QVariantList &valori)
    {
        for (int i = 0; i < valori.size(); ++i)
            m_q.bindValue(i, db::bindableValue(m_backend, valori[i]));
        if (!m_q.exec())
            qFatal("%s", qPrintable(m_q.lastError().text()));
    }

  private:
    QSqlQuery m_q;
    db::Backend m_backend;
};

// Runs the statements in one transaction, reading every row of each, and rolls it back (a floor
// that writes and leaves the archive as it was); returns the milliseconds.
inline double inProva(const QList<std::pair<QString, QVariantList>> &istruzioni)
{
    QElapsedTimer t;
    t.start();
    QSqlDatabase sql = archivio().sql();
    sql.transaction();
    for (const auto &[testo, valori] : istruzioni) {
        QSqlQuery q(sql);
        q.setForwardOnly(true);
        if (!q.prepare(testo))
            qFatal("%s: %s", qPrintable(testo), qPrintable(q.lastError().text()));
        for (int i = 0; i < valori.size(); ++i)
            q.bindValue(i, db::bindableValue(archivio().backend(), valori[i]));
        if (!q.exec())
            qFatal("%s: %s", qPrintable(testo), qPrintable(q.lastError().text()));
        while (q.isSelect() && q.next()) {
        }
    }
    sql.rollback();
    return t.nsecsElapsed() / 1e6;
}

// Opens "ARCHIVIO_DATI" on the backend: the SQLite file `file` in `cartella`, or a new server
// database named `prefisso` and the process id (returned, so that the caller drops it); sets an
// installation up in `cartella` (with the engine's day `oggi` when given) and upgrades the archive.
inline QString apriArchivio(db::Backend backend, const QTemporaryDir &cartella, const QString &file,
                            const QString &prefisso, const QDate &oggi = QDate())
{
    db::ConnectionParams p;
    p.backend = backend;
    QString database;
    if (backend == db::Backend::SQLite) {
        p.file = cartella.filePath(file);
    } else {
        database = prefisso + QString::number(QCoreApplication::applicationPid());
        adminServer(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
        adminServer(QStringLiteral("CREATE DATABASE ") + database +
                    QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_nopad_as_ci"));
        p.host = qEnvironmentVariable("ZUP_TEST_MYSQL_HOST");
        p.port = qEnvironmentVariableIntValue("ZUP_TEST_MYSQL_PORT");
        p.user = qEnvironmentVariable("ZUP_TEST_MYSQL_USER");
        p.password = qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD");
        p.database = database;
    }
    db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
    db::Database::open(QStringLiteral("ARCHIVIO_DATI"), p);
    Registry::setCurrentUserFile(cartella.filePath(QStringLiteral("registry.ini")));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.SENTIERO_LOG = cartella.path() + QLatin1Char('/');
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    if (oggi.isValid())
        SERVIZI().adesso = [oggi] { return QDateTime(oggi, QTime(10, 0)); };
    AGGIORNA_STRUTTURA_DATABASE();
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 2;
    return database;
}

// One backend's run: its folder and, on the server, the database made for it.
struct Archivio {
    db::Backend backend = db::Backend::SQLite;
    QString nome;
    QTemporaryDir dir;
    QString database;
};

// Runs corri(archivio) on each backend: SQLite, and MariaDB when the test server is set
// (scripts/bench). After each run the archive is closed and the server's database dropped.
template <class A = Archivio, class Corri> void perOgniBackend(Corri &&corri)
{
    std::vector<std::pair<db::Backend, QString>> backend{{db::Backend::SQLite, QStringLiteral("SQLite")}};
    if (!qEnvironmentVariableIsEmpty("ZUP_TEST_MYSQL_HOST"))
        backend.emplace_back(db::Backend::MariaDB, QStringLiteral("MariaDB"));
    for (const auto &[b, nome] : backend) {
        A a;
        a.backend = b;
        a.nome = nome;
        corri(a);
        db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
        if (!a.database.isEmpty())
            adminServer(QStringLiteral("DROP DATABASE IF EXISTS ") + a.database);
    }
}

// Runs the benchmarks registered so far with a reporter of the run's own (the library's default
// one does not survive a second run), then clears them for the next backend.
inline void eseguiRegistrati()
{
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
}

} // namespace banco
