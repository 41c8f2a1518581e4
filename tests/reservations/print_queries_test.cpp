// Every print-out's queries and the article labels on an archive as the program makes it, on
// every backend and outside any installation that adds columns of its own: a column read by a
// print-out that the base schema lacks fails here.

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/records/loaders_letterhead.h"
#include "core/services/barcodes.h"
#include "masterdata/article_situation.h"
#include "masterdata/association.h"
#include "output/specimen_sheet.h"
#include "output/supplier_order_sheet.h"
#include "reservations/arrivals.h"
#include "reservations/reservation_slips.h"
#include "schools/school_prints.h"
#include "stock/stock_prints.h"
#include "support/test_environment.h"
#include "support/test_main.h"
#include "support/upgraded_archive.h"

namespace
{

// Output sink for the label printer that keeps each label's lines in memory instead of sending
// them anywhere, so the test can read back exactly what a label would show.
class LabelsKept : public UscitaEtichette
{
  public:
    // Appends the label's lines as one entry and reports success, so the printer goes on to the
    // next label.
    bool Scrivi(const Etichetta &etichetta) override
    {
        righe << etichetta.righe();
        return true;
    }
    // Nothing is buffered beyond righe, so closing has nothing to flush and always succeeds.
    bool Chiudi() override { return true; }
    // One entry per label written, each holding that label's lines in order; the test reads
    // entries 1, 4 and 5 of the first label.
    QList<QStringList> righe;
};

class NuovoArchivio : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        // Maps the test's backend to the numeric database type in the global settings: SQLite
        // gives 0, ODBC gives 1 and any other backend gives 2.
        IMPOSTAZIONI.TIPO_DATABASE = GetParam() == db::Backend::SQLite ? 0
                                     : GetParam() == db::Backend::ODBC ? 1
                                                                       : 2;
        archivio = testdb::UpgradedArchive::copyFor(GetParam());
    }
    db::Database &db() { return archivio->db(); }
    // Declared before archivio, so the environment is built before the archive copy and destroyed
    // after it.
    testenv::Ambiente ambiente;
    std::unique_ptr<testdb::TestDatabase> archivio;
};

} // namespace

TEST_P(NuovoArchivio, ArticleLabelsPrint)
{
    // Article 501 has a price of 1234.5 and a unit barcode; brand, subcategory, size and colour
    // are all 0.
    bound::exec(db(),
                QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, MARCA, SUBCATEGORIA, DESCRIZIONE, PREZZO, "
                               "CODBAR_UNITARIO, COD_TAGLIA, COD_COLORE) VALUES (?, 0, 0, ?, ?, ?, 0, 0)"),
                {501, QStringLiteral("Diario scolastico"), 1234.5, QStringLiteral("8001234567890")});
    // LIBERA_QUERY_TEMPO is the deleter, so the temporary query is released even when an ASSERT
    // below returns early.
    std::unique_ptr<db::Query, bool (*)(db::DataSet *)> query(
        CREA_QUERY_TEMPO(QStringLiteral("ARCHIVIO_DATI"), false), &LIBERA_QUERY_TEMPO);
    LabelsKept uscita;
    ASSERT_TRUE(STAMPA_ETICHETTA_ARTICOLO(*query, uscita, 501));
    ASSERT_EQ(uscita.righe.size(), 1);
    EXPECT_TRUE(uscita.righe[0][1].endsWith(QStringLiteral("Diario scolastico")));
    // 1234.5 prints with a dot between thousands, a comma before two decimals and two leading
    // spaces: "  EUR 1.234,50".
    EXPECT_EQ(uscita.righe[0][4], QStringLiteral("  EUR 1.234,50"));
    EXPECT_EQ(uscita.righe[0][5], QStringLiteral("8001234567890"));
}

TEST_P(NuovoArchivio, EveryPrintOutQueryRuns)
{
    // Each group runs under EXPECT_NO_THROW tagged with its name, so a failing query names its
    // print-out and the later groups still run.
    const auto gira = [](const char *nome, const std::function<void()> &f) { EXPECT_NO_THROW(f()) << nome; };
    gira("letterhead", [&] { LEGGI_DATI_DITTA(1); });
    gira("supplier order", [&] {
        RIGHE_STORDINE(db(), 1);
        LEGGI_TESTATA_STORDINE(db(), 1);
    });
    gira("specimen", [&] {
        TESTATA_STAMPA006_DA_DATABASE(db(), 1);
        RIGHE_STAMPA006(db(), 1, QStringLiteral("C"));
    });
    gira("reservation sheet", [&] {
        RIGHE_STPRENOTAZIONE(db(), 1, false);
        RIGHE_STPRENOTAZIONE(db(), 1, true);
        LEGGI_SCUOLA_STPRENOTAZIONE(db(), 1);
        CALCOLA_TOTALI_PRENOTAZIONE(db(), 1);
    });
    gira("arrivals", [&] {
        // Each of the three orderings is run in turn, so each order clause meets the real schema.
        for (auto ordine : {ORDINE_STCONSEGNE::CognomeNome, ORDINE_STCONSEGNE::CodicePrenotazione,
                            ORDINE_STCONSEGNE::ScuolaCognomeNome})
            RIGHE_STCONSEGNE(db(), false, ordine);
    });
    gira("stock", [&] {
        RICERCA_INVENTARIO ricerca;
        ricerca.TUTTO = true;
        RIGHE_STAMPA_CONTEGGIO(db(), ricerca);
        RIGHE_STAMPA_INVENTARIO(db(), 0, QStringLiteral("20240614"), false);
        RIGHE_STAMPA_CATEGORIE(db(), 0, 0, 0, QStringLiteral("20240614"), false);
    });
    gira("schools", [&] {
        CARICA_TESTA_CLASSE(db(), 1);
        ALUNNI_CLASSE_STAMPA(db(), 1);
        ALUNNI_TITOLI_SCUOLA(db(), 1);
        LISTA_CLASSE_STAMPA(db(), 1);
        // Modes 0, 1 and 2 are each run with the same school and class.
        for (int modo : {0, 1, 2})
            ADOZIONI_SCUOLA(db(), 1, modo, 1);
        ADOZIONI_PER_CLASSE(db(), 1);
        NOME_SCUOLA_STAMPA(db(), 1);
    });
    gira("master data", [&] {
        RIGHE_DISTRIBUZIONE();
        RIGHE_STAMPA_ALTRIDOC(1, QStringLiteral("TB_DOCUMENTI.COD_TIPO=31"));
    });
}

// One instance of the suite per available backend, each named after its backend.
INSTANTIATE_TEST_SUITE_P(Backend, NuovoArchivio, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
