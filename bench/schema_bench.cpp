// The schema upgrade at a start on an archive already up to date: a SQLite archive with
// 10,000 articles and 10,000 accounts.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

// Prepares an archive in `cartella` for the timed loop: fresh settings and a registry file inside
// the folder, the schema upgraded, then `righe` articles and `righe` accounts.
void prepara(const QTemporaryDir &cartella, int righe)
{
    Registry::setCurrentUserFile(cartella.filePath(QStringLiteral("registry.ini")));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());

    db::ConnectionParams parametri;
    parametri.file = cartella.filePath(QStringLiteral("archivio.db"));
    db::Database &db = db::Database::open(QStringLiteral("ARCHIVIO_DATI"), parametri);
    // The first upgrade creates the tables the inserts below write into, so it must come before
    // them.
    AGGIORNA_STRUTTURA_DATABASE();

    // All 2 × `righe` inserts share one transaction, committed once below; with 10,000 that is
    // 20,000 rows.
    db::Transaction transazione(db);
    for (int i = 1; i <= righe; ++i) {
        // Worked row: i = 10 gives category 1, VAT code 0 (a multiple of 5), price 20.0 and
        // quantity 3.
        db.exec(
            QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CATEGORIA, COD_IVA, PREZZO, QTA) "
                           "VALUES (:C, :D, :CAT, :IVA, :P, :Q)"),
            {{QStringLiteral("C"), i},
             {QStringLiteral("D"), QStringLiteral("Titolo %1").arg(i)},
             {QStringLiteral("CAT"), i % 3},
             {QStringLiteral("IVA"), i % 5 == 0 ? 0 : 4},
             {QStringLiteral("P"), 10.0 + i % 17},
             {QStringLiteral("Q"), i % 7}});
        // Every tenth account gets type F, the rest C: 1,000 F and 9,000 C at 10,000.
        db.exec(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_AGENTE) "
                               "VALUES (:C, :T, :COGNOME, 'MARIO', 0)"),
                {{QStringLiteral("C"), i},
                 {QStringLiteral("T"), i % 10 == 0 ? QStringLiteral("F") : QStringLiteral("C")},
                 {QStringLiteral("COGNOME"), QStringLiteral("ROSSI %1").arg(i)}});
    }
    transazione.commit();
    // the start after the first one adds the payment terms; from then on the archive is up to date
    AGGIORNA_STRUTTURA_DATABASE();
}

void BM_AggiornamentoArchivioAggiornato(benchmark::State &state)
{
    // `prepara` runs outside the `for` loop, so only the repeated upgrade is timed.
    QTemporaryDir cartella;
    prepara(cartella, int(state.range(0)));
    for (auto _ : state)
        AGGIORNA_STRUTTURA_DATABASE();
    // Runs before `cartella` is destroyed, so the database is closed before the folder is removed.
    db::Database::closeAll();
}
// The argument reaches `prepara` as `state.range(0)`.
BENCHMARK(BM_AggiornamentoArchivioAggiornato)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
