// The reservation desk's pupil search by surname (every pupil whose surname holds "Cognome12":
// 1,111 of 20,000 desk pupils with 100,000 reservations in every state), with each pupil's
// reservation situation, on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are
// set (scripts/bench), on the test MariaDB server; beside the floor: the same pupils and their
// per-state counts read with plain QSqlQuery. p50/p95 of 30 runs and the ratio are printed.

#include "core/data/bound_sql.h"
#include "reservations/reservation_desk.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

using namespace banco;

constexpr int kAlunni = 20000;
constexpr int kPrenotazioni = 100000;
constexpr int kGiri = 30;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

void riempi()
{
    db::Database &d = archivio();
    d.sql().transaction();
    Inserimento anag(
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, COD_INTERNO, RAGSOC, COGNOME, "
          "NOME, TEL, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, RIF_LISTA, ANNULLATO) "
          "VALUES (?, 'C', 1, ?, ?, ?, 'Nome', '049', 0, 0, 0, 0)"));
    for (int i = 1; i <= kAlunni; ++i)
        anag({i, QString::number(i), s("Alunno %1").arg(i), s("Cognome%1").arg(i)});
    Inserimento pren(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, "
          "QTA, QTA_RIT, STATO, FLAG_PAUSA_ORDINI, FLAG_COLIBRI) VALUES (?, ?, 0, 0, 1, ?, 1, 0, ?, 0, 0)"));
    static const int stati[10] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
    for (int r = 0; r < kPrenotazioni; ++r)
        pren({r / 5 + 1, r % 2000 + 1, bound::day(QDate(2024, 6, 1).addDays(r % 110)),
              stati[(r / 5 + r % 5) % 10]});
    d.sql().commit();
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The floor: the pupils, then their per-state counts, through plain QSqlQuery.
int floorRicerca()
{
    QSqlQuery q(archivio().sql());
    q.setForwardOnly(true);
    q.prepare(s("SELECT CODICE, COD_INTERNO, COGNOME, NOME, TEL, FLAG_COLIBRI FROM TB_ANAGRAFICA "
                "WHERE COD_TIPO = 'C' AND COD_SUBCATCLI = 1 AND COGNOME LIKE ? ORDER BY COGNOME, NOME"));
    q.addBindValue(s("%Cognome12%"));
    q.exec();
    QHash<int, int> righe;
    while (q.next())
        righe.insert(q.value(0).toInt(), 0);
    QSqlQuery c(archivio().sql());
    c.setForwardOnly(true);
    c.prepare(s("SELECT P.CLIENTE, P.STATO, COUNT(*) FROM TB_PRENOTAZIONI P INNER JOIN TB_ANAGRAFICA A "
                "ON A.CODICE = P.CLIENTE WHERE A.COGNOME LIKE ? GROUP BY P.CLIENTE, P.STATO"));
    c.addBindValue(s("%Cognome12%"));
    c.exec();
    while (c.next())
        righe[c.value(0).toInt()] += c.value(2).toInt();
    return int(righe.size());
}

void misura(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("banco.db"), s("zup_bench_desk_"));
    riempi();
    CRITERI_PRENOTANTI c;
    c.COGNOME = s("Cognome12");
    std::vector<double> ricerca, floor;
    int trovati = 0, trovatiFloor = 0;
    for (int g = 0; g < kGiri; ++g) {
        QElapsedTimer t;
        t.start();
        trovati = int(CERCA_PRENOTANTI(archivio(), c).size());
        ricerca.push_back(ms(t));
        t.restart();
        trovatiFloor = floorRicerca();
        floor.push_back(ms(t));
    }
    const Misura r = percentili(ricerca), f = percentili(floor);
    std::printf(
        "%-8s desk search (%d pupils): p50 %.2f ms p95 %.2f ms | floor (%d): p50 %.2f ms p95 %.2f ms | "
        "ratio p50 %.1fx p95 %.1fx\n",
        qPrintable(a.nome), trovati, r.p50, r.p95, trovatiFloor, f.p50, f.p95, f.p50 > 0 ? r.p50 / f.p50 : 0,
        f.p95 > 0 ? r.p95 / f.p95 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    perOgniBackend(misura);
    return 0;
}
