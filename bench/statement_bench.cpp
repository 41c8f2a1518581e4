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
#include <functional>
#include <map>

namespace
{

std::map<QString, std::vector<double>> tempi;

// Rows numbered da..a, each the values riga(i) gives for `colonne`, some hundred a statement, in
// one transaction.
void inserisci(const QString &tabella, const QString &colonne, int da, int a,
               const std::function<QVariantList(int)> &riga)
{
    db::Database &db = banco::archivio();
    db::Transaction t(db);
    QList<QVariantList> righe;
    for (int i = da; i <= a; ++i) {
        righe << riga(i);
        if (righe.size() >= 20000 || i == a) {
            bound::insertRows(db, tabella, colonne, righe);
            righe.clear();
        }
    }
    t.commit();
}

// The day of row i, over ten years.
QVariant giorno(int i)
{
    return bound::day(QDate(2015, 1, 1).addDays(i % 3650));
}

// Party 1 holds rows 1-3, party 2 rows 4-5003, the others 1,000 other parties.
int parte(int i)
{
    return i <= 3 ? 1 : i <= 5003 ? 2 : 3 + i % 1000;
}

void schede(int da, int a)
{
    inserisci(
        QStringLiteral("TB_SCHEDARIO"),
        QStringLiteral("CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, DESCRIZIONE, "
                       "DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, COD_PRIMANOTA, "
                       "COD_DITTA, COD_VALUTA"),
        da, a, [](int i) {
            return QVariantList{i,
                                0,
                                1,
                                parte(i),
                                QStringLiteral("C"),
                                1,
                                QStringLiteral("Fattura"),
                                giorno(i),
                                QString::number(i),
                                100 + i % 900,
                                22,
                                i % 3 == 0 ? 1 : 0,
                                0,
                                1,
                                1};
        });
}

void primaNota(int da, int a)
{
    inserisci(
        QStringLiteral("TB_MOVIMENTI"),
        QStringLiteral(
            "CODICE, COD_ANAGRAFICA, COD_VALUTA, COD_MOVIMENTO, TIPO_CLIENTE, IMPORTO_IMPONIBILE, "
            "IMPORTO_IVA, DESCRIZIONE, TRASFERITO, FLAG_EU, REG_DATA, MOV_DATA, PAGATO, N_FATTURA, "
            "COD_SCHEDARIO, COD_DITTA"),
        da, a, [](int i) {
            return QVariantList{
                i,         parte(i),  1,         0, QStringLiteral("C"), 50, 11, QStringLiteral("Incasso"), 0,
                1 + i % 2, giorno(i), giorno(i), 1, QString(),           0,  1};
        });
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
