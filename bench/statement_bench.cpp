// The account statement (its rows, read half by half with the party's condition) of a customer
// of 3 cards and 3 entries and of one of 5,000 cards and 5,000 entries, in archives of 10,000 and
// 100,000 cards with an empty cash book and with a million entries, on SQLite and, with the
// ZUP_TEST_MYSQL_* variables of scripts/bench, on MariaDB. Beside each, the floor: an indexed
// read of the party's own cards and entries. The aim: within 10 times the floor, and flat in the
// archive's size. p50 and p95 are printed at the end.

#include "accounts/statement.h"
#include "core/data/bound_sql.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <cstdio>
#include <map>

namespace
{

std::map<QString, std::vector<double>> tempi;

bool suSQLite()
{
    return banco::archivio().backend() == db::Backend::SQLite;
}

// Inserts rows numbered da..a: `colonne` filled by `valori`, an expression list of the number i.
void inserisci(const QString &tabella, const QString &colonne, const QString &valori, int da, int a)
{
    QString sql;
    if (suSQLite())
        sql = QStringLiteral(
                  "INSERT INTO %1 (%2) WITH RECURSIVE n(i) AS (SELECT %4 UNION ALL SELECT i + 1 FROM "
                  "n WHERE i < %5) SELECT %3 FROM n")
                  .arg(tabella, colonne, valori)
                  .arg(da)
                  .arg(a);
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (SELECT seq AS i FROM seq_%4_to_%5) n")
                  .arg(tabella, colonne, valori)
                  .arg(da)
                  .arg(a);
    banco::archivio().exec(sql);
}

// The day of row i, over ten years.
QString giorno()
{
    return suSQLite() ? QStringLiteral("date('2015-01-01', '+' || (i % 3650) || ' days') || ' 00:00:00'")
                      : QStringLiteral("FROM_DAYS(TO_DAYS('2015-01-01') + i % 3650)");
}

// Party 1 holds rows 1-3, party 2 rows 4-5003, the others 1,000 other parties.
const QString kParte = QStringLiteral("CASE WHEN i <= 3 THEN 1 WHEN i <= 5003 THEN 2 ELSE 3 + i % 1000 END");

void schede(int da, int a)
{
    inserisci(
        QStringLiteral("TB_SCHEDARIO"),
        QStringLiteral("CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, DESCRIZIONE, "
                       "DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, COD_PRIMANOTA, "
                       "COD_DITTA, COD_VALUTA"),
        QStringLiteral("i, 0, 1, %1, 'C', 1, 'Fattura', %2, i, 100 + i % 900, 22, i % 3 = 0, 0, 1, 1")
            .arg(kParte, giorno()),
        da, a);
}

void primaNota(int da, int a)
{
    inserisci(QStringLiteral("TB_MOVIMENTI"),
              QStringLiteral(
                  "CODICE, COD_ANAGRAFICA, COD_VALUTA, COD_MOVIMENTO, TIPO_CLIENTE, IMPORTO_IMPONIBILE, "
                  "IMPORTO_IVA, DESCRIZIONE, TRASFERITO, FLAG_EU, REG_DATA, MOV_DATA, PAGATO, N_FATTURA, "
                  "COD_SCHEDARIO, COD_DITTA"),
              QStringLiteral("i, %1, 1, 0, 'C', 50, 11, 'Incasso', 0, 1 + i % 2, %2, %2, 1, '', 0, 1")
                  .arg(kParte, giorno()),
              da, a);
}

void misura(const QString &caso, int parte, int ripetizioni)
{
    const QDate dal(2010, 1, 1), al(2030, 12, 31);
    int righe = 0;
    for (int r = 0; r < ripetizioni; ++r) {
        QElapsedTimer t;
        t.start();
        righe = int(CERCA_MOVIMENTI_COMPLESSIVI(parte, dal, al).righe.size());
        tempi[caso + QStringLiteral(" estratto")].push_back(t.nsecsElapsed() / 1e6);
        tempi[caso + QStringLiteral(" righe della parte (indice)")].push_back(banco::inProva(
            {{QStringLiteral("SELECT * FROM TB_SCHEDARIO WHERE ANAGRAFICA = ? AND DATA_MOVIMENTO >= ? AND "
                             "DATA_MOVIMENTO < ?"),
              {parte, bound::day(dal), bound::day(al)}},
             {QStringLiteral("SELECT * FROM TB_MOVIMENTI WHERE COD_ANAGRAFICA = ? AND MOV_DATA >= ? AND "
                             "MOV_DATA < ?"),
              {parte, bound::day(dal), bound::day(al)}}}));
    }
    std::printf("%s: %d righe\n", qPrintable(caso), righe);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    banco::perOgniBackend([&](banco::Archivio &a) {
        a.database =
            banco::apriArchivio(a.backend, a.dir, QStringLiteral("estratto.db"), QStringLiteral("zb_estr_"));
        const auto tutti = [&](const QString &archivio) {
            misura(a.nome + QStringLiteral(" ") + archivio + QStringLiteral(", cliente di 3 schede"), 1, 15);
            misura(a.nome + QStringLiteral(" ") + archivio + QStringLiteral(", cliente di 5000 schede"), 2,
                   7);
        };
        QElapsedTimer t;
        t.start();
        schede(1, 10000);
        tutti(QStringLiteral("10.000 schede, prima nota vuota"));
        schede(10001, 100000);
        tutti(QStringLiteral("100.000 schede, prima nota vuota"));
        primaNota(1, 1000000);
        std::printf("%s: archivio riempito in %.1f s\n", qPrintable(a.nome), t.elapsed() / 1000.0);
        tutti(QStringLiteral("100.000 schede, 1.000.000 registrazioni"));
        banco::archivio().exec(QStringLiteral("DELETE FROM TB_SCHEDARIO WHERE CODICE > 10000"));
        tutti(QStringLiteral("10.000 schede, 1.000.000 registrazioni"));
    });
    for (const auto &[nome, ms] : tempi) {
        const banco::Misura m = banco::percentili(ms);
        std::printf("%-90s p50 %9.1f ms   p95 %9.1f ms\n", qPrintable(nome), m.p50, m.p95);
    }
    return 0;
}
