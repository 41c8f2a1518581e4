#pragma once
// The company letterhead query.

#include "core/records/records_documents.h"
#include "platform/db/dataset.h"

#include <QHash>

// Opens on the query the letterhead row of a company: its plain columns and the composed
// columns FINDIRIZZO, FISC_02, S_TEL, S_FAX, S_TFX, EMAIL, P_PIVA, P_CF, FINDIRIZZO_RIGA,
// RAGSOC_COMPLETA and HTTP_SITO, composed the same way on every backend. An open error passes
// to the caller; otherwise True.
bool APRI_QUERY_DITTA(db::Query &query, int ditta);

// The letterhead row of a company as texts by column name (plain and composed columns, the
// LOGO with "/" separators); empty when the company or its table cannot be read.
QHash<QString, QString> LEGGI_DATI_DITTA(int ditta);
