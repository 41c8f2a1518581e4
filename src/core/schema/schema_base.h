#pragma once
// The base schema: the tables the schema upgrade expects to find, with every column the
// program reads or writes beyond those the upgrade creates or adds. A new database gets it
// before the upgrade runs.

#include "core/schema/schema_ddl.h"
#include "platform/db/database.h"

#include <QStringList>
#include <span>

namespace schema
{

struct TabellaBase {
    const char *nome;
    const char *chiave;  // key column, nullptr when the table has none
    const char *colonne; // Jet column list
    const char *nessuno; // description column of the code-0 "(Nessuno)" row, nullptr when none
};

std::span<const TabellaBase> tabelleBase();
const TabellaBase *tabellaBase(const QString &nome);

// The columns of a base table as created: numbers and flags that are not the key default
// to 0, as in the Access archives.
QList<ColonnaJet> colonneBase(const TabellaBase &tabella);

// Creates the base tables the database lacks, each with its code-0 row when it has one;
// returns the tables made.
QStringList CREA_SCHEMA_BASE(db::Database &db);

} // namespace schema
