// Deleting one cash-book entry (the cash-book window's "&Elimina", the statement, an untick) among
// 100,000 cards paid as a whole, each with its due date and its entry, on SQLite and, with the
// ZUP_TEST_MYSQL_* variables of scripts/bench, on MariaDB; against an indexed single-row update of
// a card. Each run is rolled back, so every run deletes an entry that exists. On MariaDB the rows
// the deletion's transaction holds locked (information_schema.INNODB_TRX) are printed too: the
// card, its due date and its entry, not every card. Then the same without the index of the cards'
// entry pointer, as an older schema had it.

#include "accounts/cash_book_store.h"
#include "accounts/payment_store.h"
#include "core/data/bound_sql.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <map>

namespace
{

constexpr int kSchede = 100000;

std::map<QString, std::vector<double>> tempi;
std::map<QString, qlonglong> bloccate;
QString backendCorrente;

void costruisci()
{
    db::Database &d = banco::archivio();
    d.sql().transaction();
    {
        banco::Inserimento scheda(QStringLiteral(
            "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
            "TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, COD_PRIMANOTA, COD_DITTA) VALUES (?, ?, 1, 1, 'C', 1, "
            "100, "
            "22, 1, ?, 1)"));
        banco::Inserimento scadenza(QStringLiteral(
            "INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, IMPORTO, STATO, COD_PRIMANOTA, "
            "TB_COLLEGATO) VALUES (?, ?, 122, 1, 0, 'TB_SCHEDARIO')"));
        banco::Inserimento voce(QStringLiteral(
            "INSERT INTO TB_MOVIMENTI (CODICE, COD_SCHEDARIO, COD_ANAGRAFICA, IMPORTO_IMPONIBILE, "
            "IMPORTO_IVA, "
            "FLAG_EU, PAGATO, TB_PROVENIENZA) VALUES (?, ?, 1, 100, 22, 2, 1, 'TB_SCHEDARIO')"));
        for (int i = 1; i <= kSchede; ++i) {
            scheda({i, 100000 + i, i});
            scadenza({i, i});
            voce({i, i});
        }
    }
    d.sql().commit();
}

// Runs lavoro in a transaction that is rolled back (its time is lavoro's alone); on the server,
// the rows it holds locked.
void misura(benchmark::State &state, const QString &nome, const std::function<void()> &lavoro)
{
    db::Database &d = banco::archivio();
    for (auto _ : state) {
        db::Transaction tr(d);
        QElapsedTimer t;
        t.start();
        lavoro();
        tempi[backendCorrente + QStringLiteral(" ") + nome].push_back(t.nsecsElapsed() / 1e6);
        if (d.backend() != db::Backend::SQLite) {
            // the server refreshes its view of the transactions at most every 100 ms
            QThread::msleep(150);
            bloccate[backendCorrente + QStringLiteral(" ") + nome] =
                bound::scalar(d, QStringLiteral("SELECT trx_rows_locked FROM information_schema.INNODB_TRX "
                                                "WHERE trx_mysql_thread_id = CONNECTION_ID()"))
                    .toLongLong();
        }
    }
}

void registra(const QString &quale)
{
    db::Database &d = banco::archivio();
    static const int voce = kSchede / 2;
    static std::vector<std::string> nomi; // the library keeps the names' pointers
    nomi.push_back((QStringLiteral("elimina_registrazione") + quale).toStdString());
    benchmark::RegisterBenchmark(nomi.back().c_str(),
                                 [&d, quale](benchmark::State &s) {
                                     misura(s, QStringLiteral("elimina una registrazione") + quale, [&] {
                                         const contabilita::VoceMostrata mostrata =
                                             contabilita::voceMostrata(*contabilita::leggiVoce(d, voce));
                                         contabilita::ELIMINA_PAGAMENTO(d, mostrata);
                                     });
                                 })
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    nomi.push_back((QStringLiteral("aggiorna_una_scheda") + quale).toStdString());
    benchmark::RegisterBenchmark(nomi.back().c_str(),
                                 [&d, quale](benchmark::State &s) {
                                     misura(s, QStringLiteral("aggiorna una scheda per codice") + quale, [&] {
                                         bound::exec(
                                             d,
                                             QStringLiteral("UPDATE TB_SCHEDARIO SET NOTA = 'x' WHERE "
                                                            "CODICE = ?"),
                                             {voce});
                                     });
                                 })
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    banco::perOgniBackend([&](banco::Archivio &a) {
        a.database = banco::apriArchivio(a.backend, a.dir, QStringLiteral("primanota.db"),
                                         QStringLiteral("zb_primanota_"));
        backendCorrente = a.nome;
        costruisci();
        registra(QString());
        banco::eseguiRegistrati();
        std::fflush(stdout);
        // as an older schema: no index on the cards' pointer
        banco::archivio().exec(a.backend == db::Backend::SQLite
                                   ? QStringLiteral("DROP INDEX TB_SCHEDARIO_IDX_SCHEDARIO_PRIMANOTA")
                                   : QStringLiteral("DROP INDEX IDX_SCHEDARIO_PRIMANOTA ON TB_SCHEDARIO"));
        registra(QStringLiteral("_senza_indice"));
        banco::eseguiRegistrati();
    });
    for (const auto &[nome, ms] : tempi) {
        const banco::Misura m = banco::percentili(ms);
        std::printf("%-60s p50 %8.2f ms   p95 %8.2f ms", qPrintable(nome), m.p50, m.p95);
        if (bloccate.count(nome))
            std::printf("   righe bloccate %lld", bloccate[nome]);
        std::printf("\n");
    }
    return 0;
}
