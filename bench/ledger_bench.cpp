// The ledger of one account with 20,000 cards (among 20,000 cards of other accounts), on SQLite
// and, with the ZUP_TEST_MYSQL_* variables of scripts/bench, on MariaDB: the window's
// recalculation (its rows with their calculated columns and the five totals; one card in fifty
// an advance that looks up the invoice it paid) and the print's rows with three due dates each.
// p50 and p95 are printed at the end; the aim for the window is under 200 ms on SQLite.

#include "accounts/ledger.h"
#include "core/records/loaders_accounts.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <cstdio>
#include <map>

namespace
{

constexpr int kSchede = 20000;
constexpr int kAltre = 20000;

std::map<QString, std::vector<double>> tempi;
QString backendCorrente;

void costruisci()
{
    db::Database &d = banco::archivio();
    d.sql().transaction();
    {
        banco::Inserimento anagrafica(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, "
                                                     "FLAG_ARROTONDAMENTO) VALUES (?, 'C', ?, 0)"));
        for (int a = 1; a <= 101; ++a)
            anagrafica({a, QStringLiteral("CLIENTE %1").arg(a)});
        banco::Inserimento scheda(QStringLiteral(
            "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
            "DESCRIZIONE, DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, "
            "COD_PRIMANOTA, "
            "FLAG_ACCONTO, RA_IMPORTO, COD_DITTA, COD_PAGAMENTO, IMPORTO_ARROTONDAMENTO, V_CAUZIONE, V_RESO, "
            "NOTA) "
            "VALUES (?, ?, ?, ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 0, 0, 0, 0, ?)"));
        banco::Inserimento scadenza(
            QStringLiteral("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO, "
                           "COD_PRIMANOTA) VALUES (?, ?, ?, ?, ?, ?)"));
        const QDate inizio(2015, 1, 1);
        for (int i = 1; i <= kSchede + kAltre; ++i) {
            const bool nostra = i <= kSchede;
            const bool acconto = nostra && i % 50 == 0;
            const QDate giorno = inizio.addDays((i % kSchede) / 5);
            const int tipo = i % 17 == 0 ? 3 : i % 23 == 0 ? 4 : 1;
            scheda({i, 100000 + i, tipo, nostra ? 1 : 2 + i % 100, acconto || tipo == 4 ? 3 : 1,
                    acconto ? QStringLiteral("Acconto n° %1").arg(i)
                            : QStringLiteral("Fattura n° %1 del %2")
                                  .arg(i)
                                  .arg(giorno.toString(QStringLiteral("dd/MM/yyyy"))),
                    QDateTime(giorno, QTime(0, 0)), QString::number(i), 100.0 + i % 900, 22.0,
                    i % 3 == 0 ? 1 : 0, acconto ? 500000 + i : 0, acconto ? 1 : 0,
                    i % 7 == 0 ? QStringLiteral("nota") : QString()});
            for (int r = 1; r <= 3; ++r)
                scadenza({i, r, QDateTime(giorno.addDays(30 * r), QTime(0, 0)), 40.0, r == 1 ? 1 : 0,
                          // the advance of the next fifty paid this invoice's first instalment
                          r == 1 && nostra && (i + 1) % 50 == 0 ? 500000 + i + 1 : 0});
        }
    }
    d.sql().commit();
}

void misura(benchmark::State &state, const QString &nome, const std::function<void()> &lavoro)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        lavoro();
        tempi[backendCorrente + QStringLiteral(" ") + nome].push_back(t.nsecsElapsed() / 1e6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    banco::perOgniBackend([&](banco::Archivio &a) {
        a.database = banco::apriArchivio(a.backend, a.dir, QStringLiteral("schedario.db"),
                                         QStringLiteral("zb_sched_"));
        backendCorrente = a.nome;
        costruisci();
        SCH_ANAGRAFICA cliente;
        CARICA_ANAGRAFICA_DA_DATABASE(1, false, cliente);
        const QDate dal(2010, 1, 1), al(2030, 12, 31);
        int righe = 0;
        benchmark::RegisterBenchmark("schedario_finestra",
                                     [&](benchmark::State &s) {
                                         misura(s, QStringLiteral("finestra (righe e totali)"), [&] {
                                             righe =
                                                 int(CALCOLA_SCHEDARIO(cliente, dal, al, true).righe.size());
                                         });
                                     })
            ->Iterations(15)
            ->Unit(benchmark::kMillisecond);
        int righeStampa = 0;
        benchmark::RegisterBenchmark("schedario_stampa_righe",
                                     [&](benchmark::State &s) {
                                         misura(s, QStringLiteral("stampa (righe e scadenze)"), [&] {
                                             righeStampa =
                                                 int(RIGHE_STAMPA_SCHEDARIO(FILTRO_SCHEDARIO).righe.size());
                                         });
                                     })
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        banco::eseguiRegistrati();
        std::printf("%s: %d schede nella finestra, %d righe di stampa\n", qPrintable(a.nome), righe,
                    righeStampa);
    });
    // The first run reads an archive just written (cold caches): printed apart, and also within
    // the percentiles of every run.
    for (const auto &[nome, ms] : tempi) {
        const banco::Misura m = banco::percentili(ms);
        const banco::Misura dopo = banco::percentili(std::vector<double>(ms.begin() + 1, ms.end()));
        std::printf(
            "%-45s p50 %8.1f ms   p95 %8.1f ms   first %8.1f ms   after it p50 %8.1f ms p95 %8.1f ms\n",
            qPrintable(nome), m.p50, m.p95, ms.front(), dopo.p50, dopo.p95);
    }
    return 0;
}
