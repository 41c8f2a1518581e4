// The Jet rewrite runs on every statement: its cost on typical statements.

#include "platform/db/jet.h"

#include <benchmark/benchmark.h>

namespace
{

// The one statement both benchmarks rewrite, so their times compare on the same input. It has an
// IIf, a :COD parameter, #-delimited dates inside a between, a double-quoted LIKE pattern with *,
// a multi-line layout and a DESC ordering.
const QString kSelect = QStringLiteral(
    "SELECT TB_MOVIMENTO.COD_ARTICOLO, IIf(TB_MOVIMENTO.QTA_RIMASTA > 0, TB_MOVIMENTO.QTA_RIMASTA, "
    "TB_MOVIMENTO.QTA) AS Q\n"
    "FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO\n"
    "WHERE TB_MOVIMENTO.COD_ARTICOLO = :COD AND (TB_DOCUMENTI.MOVIM_DATA between #9/1/2024# AND #8/31/2025# "
    ")\n"
    "AND TB_ANAGRAFICA.RAGSOC LIKE \"ROSSI*\" ORDER BY TB_DOCUMENTI.MOVIM_DATA DESC");

void BM_AdaptToSqlite(benchmark::State &state)
{
    // Each iteration rewrites the same constant. DoNotOptimize keeps the returned string alive, so
    // the call cannot be dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(db::adaptToSqlite(kSelect));
}

void BM_AdaptToMariaDB(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(db::adaptToMariaDB(kSelect));
}

} // namespace

BENCHMARK(BM_AdaptToSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdaptToMariaDB)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
