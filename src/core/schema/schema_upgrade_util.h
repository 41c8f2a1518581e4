#pragma once
// Helpers shared by the schema upgrade's files: statements on the main database.

#include "core/data/archive.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace schema
{

// Runs a statement given as lines on the main database; traduci sends it through the dialect
// rewrite (EXEC_SQL), otherwise it goes straight to the backend. Errors raise db::DbError.
void esegui(const QStringList &righe, const QVariantMap &valori = {}, bool traduci = false);
// As esegui, false instead of an error.
bool eseguiSenzaErrore(const QStringList &righe, const QVariantMap &valori = {});
// True when a "SELECT COUNT(*) ..." counts a row; a failing query (a missing table) is logged
// and gives false.
bool esisteRiga(const QString &sql, const QVariantMap &valori = {});

// A transaction on SQLite only: there a step's statements become one commit, and a step that
// fails half-way leaves no column without its first values. The server commits each DDL
// statement by itself.
class TransazioneLocale
{
  public:
    explicit TransazioneLocale(db::Database &db);
    void commit();

  private:
    std::optional<db::Transaction> m_transazione;
};

// A boundary between two pieces of the upgrade: where a kill may fall (the test hook of
// schema_upgrade.h runs here).
void confine();

// Work that a kill may cut after a DDL statement, which the server commits by itself: a row of
// TB_PROTOCOLLI keyed "#" and a hash of the name stands from before the DDL until what follows it has run,
// so the next start finishes it. Nothing while TB_PROTOCOLLI is missing.
void iniziaInCorso(const QString &nome);
bool inCorso(const QString &nome);
void fineInCorso(const QString &nome);
// Forgets what was read of the markers (at the start of a run).
void dimenticaInCorso();

// What the run has done to the schema: made a table or added a column, or failed to.
void schemaCambiato();
void schemaIncompleto();
// An index not made (a column it needs is added later in the run, or never), or made.
void indice(const QString &tabella, const QString &nome, bool fatto);
// The indexes are made again only where the schema changed since the last complete run of the
// upgrade of this program (its marker in TB_PROTOCOLLI) or changes in this run.
bool indiciDaFare();
// A run that made or added everything it tried leaves the marker of the program's schema.
void segnaSchemaCompleto();

// One column addition: tried when its registry flag is not set; the flag is not written, and the
// database's cached structure is left for the caller to refresh after a batch of additions.
struct EsitoColonna {
    bool aggiunta = false;  // this call added it
    QString flagDaScrivere; // set when the column exists afterwards
};
// prima runs just before the column is added.
EsitoColonna provaColonna(const QString &database, const QString &tabella, const QString &definizione,
                          const QString &colonna, const std::function<void()> &prima = {});
// Sets the flags of the columns that exist. During a run of the upgrade (FlagAllaFine) they
// reach the registry's file when the run ends, otherwise at once: a flag only spares the look-up
// of its column, and a start that finds the column there sets it again.
void scriviFlagColonne(const QStringList &flag);
// While it lives, the column flags set wait in the registry; they are written to its file once,
// when it ends (however the run ends).
class FlagAllaFine
{
  public:
    FlagAllaFine();
    ~FlagAllaFine();
    FlagAllaFine(const FlagAllaFine &) = delete;
    FlagAllaFine &operator=(const FlagAllaFine &) = delete;
};

} // namespace schema
