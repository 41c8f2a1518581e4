// The stock count over a catalogue of 20,000 titles (20 publishers, each with a stock-taking
// at the start of the year; 60,000 document lines of loads and sales after it), on an upgraded
// SQLite file and, when the ZUP_TEST_MYSQL_* variables are set, on the test MariaDB server:
//  - the count search of every title ("(Tutto)"): each title's stock through the engine, the
//    work column written, the titles with stock listed;
//  - the floor: the same stock of every title computed by one plain aggregate query;
//  - the floor with the writes (run after the count): that stock stored set-based, by one
//    statement each for the stock column and the count's work column, in one transaction.
// All are printed with the ratios. ZUP_BENCH_ANNI older years (0 by default) grow the archive
// with each year's stock-taking, loads and sales of every title before this year's count, which
// neither the count nor the floor needs: run with 0 and 9 to see the growth.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "reservations/engine.h"
#include "reservations/services.h"
#include "stock/stock_count.h"
#include "support/bench_archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;

constexpr int kTitoli = 20000;
constexpr int kMarche = 20;
constexpr int kRighePerDocumento = 100;
const QDate kOggi(2024, 6, 15);

int anniPrecedenti()
{
    return std::max(0, qEnvironmentVariableIntValue("ZUP_BENCH_ANNI"));
}

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

struct Esito {
    double conteggio = 0, floor = 0, floorScritture = 0;
    int elencati = 0, floorElencati = 0;
};
std::map<QString, Esito> esiti;

void apri(Archivio &a)
{
    a.database = banco::apriArchivio(a.backend, a.dir, s("magazzino.db"), s("zs_"), kOggi);
}

// Title t of publisher t % 20 + 1: counted 2 copies on 01/01 (every fifth title none), loaded
// t % 7 + 1 copies twice and sold 3 afterwards.
void riempi()
{
    db::Database &d = archivio();
    d.sql().transaction();
    Inserimento marca(
        s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (?, ?, '20240101')"));
    for (int m = 1; m <= kMarche; ++m)
        marca({m, s("Editore %1").arg(m)});
    Inserimento anag(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (?, ?, ?)"));
    anag({1, s("F"), s("Distributore")});
    anag({2, s("C"), s("Cliente")});
    Inserimento art(s(
        "INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, MARCA, QTA, QTA_TMP, PREZZO, PREZZO_ACQ, "
        "COD_IVA, L_ISBN) VALUES (?, ?, ?, ?, 0, 0, 20, 15, 4, ?)"));
    Inserimento inv(s(
        "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE) VALUES (?, '20240101', 2)"));
    for (int t = 1; t <= kTitoli; ++t) {
        art({t, s("I%1").arg(t), s("Libro %1").arg(t), t % kMarche + 1, QString::number(880000000 + t)});
        if (t % 5 != 0)
            inv({t});
    }
    Inserimento doc(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, MOVIM_DATA, RESA, COD_DITTA) "
                      "VALUES (?, 2, ?, ?, 0, 1)"));
    Inserimento mov(
        s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, QTA, TIPO, STATO) VALUES (?, ?, ?, ?, 0)"));
    int documento = 0;
    for (int giro = 0; giro < 3; ++giro) {
        const bool vendita = giro == 2;
        for (int t = 1; t <= kTitoli; ++t) {
            if ((t - 1) % kRighePerDocumento == 0) {
                ++documento;
                doc({documento, vendita ? 2 : 1, QDateTime(QDate(2024, 2 + giro, 1 + t % 27), QTime(0, 0))});
            }
            mov({documento, t, vendita ? 3 : t % 7 + 1, vendita ? s("S") : s("C")});
        }
    }
    // The older years: a count on the first day, then the same loads and sales.
    for (int anno = 1; anno <= anniPrecedenti(); ++anno) {
        const int y = kOggi.year() - anno;
        Inserimento vecchio(s("INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE) VALUES "
                              "(?, ?, 2)"));
        for (int t = 1; t <= kTitoli; ++t)
            vecchio({t, s("%10101").arg(y)});
        for (int giro = 0; giro < 3; ++giro) {
            const bool vendita = giro == 2;
            for (int t = 1; t <= kTitoli; ++t) {
                if ((t - 1) % kRighePerDocumento == 0) {
                    ++documento;
                    doc({documento, vendita ? 2 : 1, QDateTime(QDate(y, 2 + giro, 1 + t % 27), QTime(0, 0))});
                }
                mov({documento, t, vendita ? 3 : t % 7 + 1, vendita ? s("S") : s("C")});
            }
        }
    }
    if (!d.sql().commit())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
    d.invalidateStructure();
}

// The floor: every title's stock in one aggregate statement (count of the publisher's date
// plus loads less sales after it), through plain QSqlQuery; returns the titles with stock.
int floor()
{
    QSqlQuery q(archivio().sql());
    const QString sql = s("SELECT A.CODICE, COALESCE(MAX(I.QTA_PRESENTE), 0) + COALESCE((SELECT SUM(CASE "
                          "WHEN M.TIPO = 'C' THEN M.QTA "
                          "WHEN M.TIPO = 'S' THEN -M.QTA ELSE 0 END) FROM TB_MOVIMENTO M INNER JOIN "
                          "TB_DOCUMENTI D ON D.CODICE = M.COD_DOCUMENTO WHERE M.COD_ARTICOLO = A.CODICE AND "
                          "D.MOVIM_DATA > ?), 0) AS GIACENZA "
                          "FROM TB_ARTICOLO A LEFT JOIN TB_INVENTARI I ON I.COD_ARTICOLO = A.CODICE AND "
                          "I.DATA_INVENTARIO = '20240101' "
                          "GROUP BY A.CODICE");
    q.prepare(sql);
    q.addBindValue(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    int conGiacenza = 0;
    while (q.next())
        if (q.value(1).toDouble() > 0)
            ++conGiacenza;
    return conGiacenza;
}

// The floor with the writes: the stock of every title and the count's work column written by
// two set-based statements (the same stock as the floor's), in one transaction.
void floorConScritture()
{
    db::Database &d = archivio();
    const QString giacenza = s(
        "COALESCE((SELECT MAX(I.QTA_PRESENTE) FROM TB_INVENTARI I WHERE I.COD_ARTICOLO = TB_ARTICOLO.CODICE "
        "AND I.DATA_INVENTARIO = '20240101'), 0) + COALESCE((SELECT SUM(CASE WHEN M.TIPO = 'C' THEN M.QTA "
        "WHEN M.TIPO = 'S' THEN -M.QTA ELSE 0 END) FROM TB_MOVIMENTO M INNER JOIN TB_DOCUMENTI D ON "
        "D.CODICE = M.COD_DOCUMENTO WHERE M.COD_ARTICOLO = TB_ARTICOLO.CODICE AND D.MOVIM_DATA > ?), 0)");
    if (!d.sql().transaction())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
    QSqlQuery q(d.sql());
    q.prepare(s("UPDATE TB_ARTICOLO SET QTA = ") + giacenza);
    q.addBindValue(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    if (!q.exec(s("UPDATE TB_ARTICOLO SET QTA_TMP = CASE WHEN QTA > 0 THEN QTA ELSE 0 END")))
        qFatal("%s", qPrintable(q.lastError().text()));
    if (!d.sql().commit())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
}

void esegui(Archivio &a)
{
    QElapsedTimer t;
    t.start();
    apri(a);
    riempi();
    std::printf("%s: catalogue of %d titles, %d older years, built in %.1f s\n", qPrintable(a.nome), kTitoli,
                anniPrecedenti(), t.elapsed() / 1000.0);
    const QString nome = a.nome;
    benchmark::RegisterBenchmark((nome + s("/Floor_OneAggregate")).toStdString().c_str(),
                                 [nome](benchmark::State &st) {
                                     for (auto _ : st) {
                                         QElapsedTimer c;
                                         c.start();
                                         esiti[nome].floorElencati = floor();
                                         esiti[nome].floor = c.nsecsElapsed() / 1e9;
                                         st.SetIterationTime(esiti[nome].floor);
                                     }
                                 })
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((nome + s("/CountSearch_AllTitles")).toStdString().c_str(),
                                 [nome](benchmark::State &st) {
                                     for (auto _ : st) {
                                         RICERCA_INVENTARIO r;
                                         r.TUTTO = true;
                                         QList<RIGA_CONTEGGIO> righe;
                                         QElapsedTimer c;
                                         c.start();
                                         if (!CONTA_INVENTARIO(archivio(), r, righe))
                                             qFatal("count refused");
                                         esiti[nome].conteggio = c.nsecsElapsed() / 1e9;
                                         esiti[nome].elencati = righe.size();
                                         st.SetIterationTime(esiti[nome].conteggio);
                                     }
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark((nome + s("/Floor_SetBasedWrites")).toStdString().c_str(),
                                 [nome](benchmark::State &st) {
                                     for (auto _ : st) {
                                         QElapsedTimer c;
                                         c.start();
                                         floorConScritture();
                                         esiti[nome].floorScritture = c.nsecsElapsed() / 1e9;
                                         st.SetIterationTime(esiti[nome].floorScritture);
                                     }
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // a reporter of this run's own: the default one does not survive a second run
    eseguiRegistrati();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    INSTALLA_SERVIZI_PRENOTAZIONI();
    ::benchmark::Initialize(&argc, argv);
    perOgniBackend(esegui);

    std::printf("\n%-8s %12s %12s %10s %16s %12s %14s %14s\n", "backend", "count s", "floor s", "ratio",
                "w/ writes floor s", "ratio", "titles listed", "floor w/stock");
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %12.3f %12.4f %9.0fx %16.4f %11.1fx %14d %14d\n", qPrintable(nome), e.conteggio,
                    e.floor, e.floor > 0 ? e.conteggio / e.floor : 0, e.floorScritture,
                    e.floorScritture > 0 ? e.conteggio / e.floorScritture : 0, e.elencati, e.floorElencati);
    return 0;
}
