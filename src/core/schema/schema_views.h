#pragma once
// Views the program reads as tables, made by the schema upgrade on every backend.

#include "platform/db/database.h"

// True when the database has a view of that name.
bool ESISTE_VISTA(db::Database &db, const QString &nome);

// MOVIMENTI_COMPLESSIVI: an account's cards ("S" rows) and cash-book entries ("P" rows) with the
// same columns. A customer's entry takes DAREAVERE 2 when money comes in (FLAG_EU 2) and 0 when it
// goes out (FLAG_EU 1); a supplier's takes CLI_FOR "F" and DAREAVERE 1. Made when missing.
void CREA_VISTA_MOVIMENTI_COMPLESSIVI(db::Database &db);
