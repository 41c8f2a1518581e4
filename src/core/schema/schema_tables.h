#pragma once
// What the schema upgrade makes and adds, as data: the tables it creates with their column
// lists, the columns it adds (in the order it adds them, grouped by the step that adds them,
// with the values existing rows get), the indexes and its initial rows.

#include <QString>
#include <span>

namespace schema
{

// A table the upgrade makes, with the Jet column list of its creation.
struct TabellaUpgrade {
    const char *nome;
    const char *colonne;
};

// What existing rows receive on the run that adds a column.
enum class Riempimento {
    Nessuno,
    OgniRiga, // every row gets the value
    DoveNull, // rows where the column is null get the value
    Speciale, // the upgrade's own code fills it (installation variants, data-driven fills)
};

struct ColonnaUpgrade {
    const char *gruppo; // the step that adds it
    const char *tabella;
    const char *definizione; // "NOME TIPO", as the upgrade writes it
    Riempimento riempimento = Riempimento::Nessuno;
    const char *valore = nullptr; // for OgniRiga and DoveNull: 0, 1.0, TRUE ...
    // The value is also the column's default, so rows inserted later read the same.
    bool predefinito = true;
};

struct IndiceUpgrade {
    const char *nome;
    const char *tabella;
    const char *colonne; // comma separated
    // An index on an expression, which only SQLite builds.
    bool soloSQLite = false;
    // On SQLite the index holds only the rows of this condition (a partial index: it costs a
    // write nothing while no row meets it, and serves only statements that ask for those rows);
    // the server indexes every row.
    const char *condizioneSQLite = nullptr;
};

// An initial row of a text-coded e-invoice table.
struct CodiceTabella {
    const char *tabella;
    const char *colonnaDescrizione;
    const char *codice;
    const char *descrizione;
};

// A document type added when missing (an initial row).
struct TipoDocumentoSeme {
    int codice;
    const char *descrizione;
    const char *codSint;
    const char *nomeStampa;
    int numStampe;
    const char *codicePa;
    int flagContabilizzato;
    int flagPa;
};

std::span<const TabellaUpgrade> tabelleUpgrade();
const TabellaUpgrade *tabellaUpgrade(const QString &nome);
std::span<const ColonnaUpgrade> colonneUpgrade();
std::span<const IndiceUpgrade> indiciUpgrade();
// In the order of the upgrade's steps: payment methods, tax regimes, pension funds, VAT
// natures, document kinds.
std::span<const CodiceTabella> codiciFatturaElettronica();
std::span<const TipoDocumentoSeme> tipiDocumentoSeme();

// The column name of a definition ("NOTA MEMO" -> "NOTA").
QString nomeColonna(const char *definizione);

} // namespace schema
