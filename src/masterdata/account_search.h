#pragma once
// The account quick search: the opening search by start code or start text and the search
// with the filters; archived accounts are never listed. Typed text is matched literally.

#include "platform/db/dataset.h"

#include <QString>

// The opening search; false (and the query closed) when there is nothing to search: start code
// 0 or less and a start text empty or "(Nessuno)".
bool RICERCA_INIZIALE_ANAGRAFICHE(db::Query &query, const QString &tipo, int codice, const QString &testo);
// "&Trova": kind, text (every word in the name or in surname + name), locality ("(Nessuno)" or
// empty for any) and subcategory (0 or less for any).
void CERCA_ANAGRAFICHE(db::Query &query, const QString &tipo, const QString &testo, const QString &localita,
                       int subcategoria);
// The display name of a row of the result.
QString NOMINATIVO_RIGA(db::DataSet &riga);
