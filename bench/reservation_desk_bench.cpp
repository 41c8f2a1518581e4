// The reservation desk's pupil search by surname (every pupil whose surname holds "Cognome12"),
// with each pupil's reservation situation, on a counter of 5,000 pupils with 25,000
// reservations in every state and on one 16 times as large (80,000 pupils, 400,000
// reservations), on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set
// (scripts/bench), on the test MariaDB server. Beside it: the floor (the same pupils and their
// per-state counts read with plain QSqlQuery); on SQLite the desk's own statement run NOT INDEXED
// (a contains-search reads every pupil: the aim is within 2x of it) and the statement as it was
// before the account kind was kept off its index. p50/p95 of 30 runs (10 on the large counter),
// the ratios and the growth are printed.

#include "core/data/bound_sql.h"
#include "reservations/reservation_desk.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;

int gAlunni = 5000;
int gPrenotazioni = 25000;
int gGiri = 30;
std::map<QString, double> piccolo; // backend -> p50 of the search on the small counter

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
    for (int i = 1; i <= gAlunni; ++i)
        anag({i, QString::number(i), s("Alunno %1").arg(i), s("Cognome%1").arg(i)});
    Inserimento pren(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, "
          "QTA, QTA_RIT, STATO, FLAG_PAUSA_ORDINI, FLAG_COLIBRI) VALUES (?, ?, 0, 0, 1, ?, 1, 0, ?, 0, 0)"));
    static const int stati[10] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
    for (int r = 0; r < gPrenotazioni; ++r)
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

// The desk's statement for a surname (as the desk builds it, without company or other filter),
// its account-kind term and the clause after each pupil table given.
QString statementoBanco(const QString &tipo, const QString &dopoTabella)
{
    const QString alunno =
        tipo + s(" = 'C' AND A.CODICE <> 0 AND A.COD_SUBCATCLI = 1 AND A.COGNOME LIKE ? ESCAPE '!'");
    QString interna = alunno;
    interna.replace(s("A."), s("B."));
    return s("SELECT A.CODICE, A.COD_INTERNO, A.COGNOME, A.NOME, A.TEL, A.FLAG_COLIBRI, A.FLAG_PAUSA_ORDINI, "
             "A.RIF_LISTA, A.ANNULLATO, P.DITTA, P.STATI, P.N1, P.N2, P.N3 "
             "FROM TB_ANAGRAFICA A") +
           dopoTabella +
           s(" LEFT JOIN (SELECT CLIENTE, MIN(COD_DITTA) AS DITTA, "
             "COUNT(DISTINCT STATO) AS STATI, SUM(CASE WHEN STATO = 1 THEN 1 ELSE 0 END) AS N1, "
             "SUM(CASE WHEN STATO = 2 THEN 1 ELSE 0 END) AS N2, SUM(CASE WHEN STATO = 3 THEN 1 ELSE 0 END) "
             "AS "
             "N3 FROM TB_PRENOTAZIONI WHERE CLIENTE IN (SELECT B.CODICE FROM TB_ANAGRAFICA B") +
           dopoTabella + s(" WHERE ") + interna + s(") GROUP BY CLIENTE) P ON P.CLIENTE = A.CODICE WHERE ") +
           alunno + s(" ORDER BY A.COGNOME, A.NOME, A.CODICE");
}

int statemento(const QString &testo)
{
    bound::Rows r(archivio(), testo, {s("%Cognome12%"), s("%Cognome12%")});
    return r.size();
}

void misura(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("banco.db"), s("zup_bench_desk_"));
    riempi();
    CRITERI_PRENOTANTI c;
    c.COGNOME = s("Cognome12");
    const bool sqlite = a.backend == db::Backend::SQLite;
    std::vector<double> ricerca, floor, nonIndicizzato, prima;
    int trovati = 0, trovatiFloor = 0, trovatiNonIndicizzato = 0;
    for (int g = 0; g < gGiri; ++g) {
        QElapsedTimer t;
        t.start();
        trovati = int(CERCA_PRENOTANTI(archivio(), c).size());
        ricerca.push_back(ms(t));
        t.restart();
        trovatiFloor = floorRicerca();
        floor.push_back(ms(t));
        if (sqlite) {
            t.restart();
            trovatiNonIndicizzato = statemento(statementoBanco(s("A.COD_TIPO"), s(" NOT INDEXED")));
            nonIndicizzato.push_back(ms(t));
        }
        if (g < 5) {
            t.restart();
            statemento(statementoBanco(s("A.COD_TIPO"), QString()));
            prima.push_back(ms(t));
        }
    }
    const Misura r = percentili(ricerca), f = percentili(floor), p = percentili(prima);
    std::printf(
        "%-8s %d pupils, desk search (%d found): p50 %.2f ms p95 %.2f ms | floor (%d): p50 %.2f ms p95 "
        "%.2f ms | ratio p50 %.1fx p95 %.1fx | before p50 %.2f ms",
        qPrintable(a.nome), gAlunni, trovati, r.p50, r.p95, trovatiFloor, f.p50, f.p95,
        f.p50 > 0 ? r.p50 / f.p50 : 0, f.p95 > 0 ? r.p95 / f.p95 : 0, p.p50);
    if (sqlite) {
        const Misura n = percentili(nonIndicizzato);
        std::printf(" | NOT INDEXED (%d): p50 %.2f ms, ratio %.2fx", trovatiNonIndicizzato, n.p50,
                    n.p50 > 0 ? r.p50 / n.p50 : 0);
    }
    if (piccolo.count(a.nome))
        std::printf(" | growth %.2fx", r.p50 / piccolo[a.nome]);
    else
        piccolo[a.nome] = r.p50;
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    perOgniBackend(misura);
    gAlunni *= 16;
    gPrenotazioni *= 16;
    gGiri = 10;
    perOgniBackend(misura);
    return 0;
}
