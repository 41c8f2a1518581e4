#pragma once
// A save whose commit the server never confirmed, settled before it runs again: what became of the
// row it inserted (under a new code) or updated.

#include "platform/db/database.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

enum class EsitoInDubbio {
    NonNoto,    // the server does not answer yet, or is still ending the connection given up on
    Salvato,    // the row under the code holds what the save wrote: it is the save's
    NonSalvato, // nothing under the code: the save may run again under it
    Diverso,    // another row holds the code: not the save's
};
// Settles it: the connection given up on is ended on the server first and awaited (within the
// answer wait), so that no late commit lands after the read; then the row under `codice` (column
// `chiave` of `tabella`) is compared with `scritto` (column -> the value the save wrote: days,
// numbers, texts without trailing blanks). On SQLite the outcome of a commit is always known.
EsitoInDubbio accertaInserimento(db::Database &db, const QString &tabella, const QString &chiave, int codice,
                                 const QVariantMap &scritto);
// The same for a row found by `condizione` (with `valori` bound) that the save inserted or updated:
// Salvato when it holds what the save wrote in the columns it wrote (`scritto`), Diverso when it
// holds something else (another workstation changed it), NonSalvato when there is none.
EsitoInDubbio accertaRiga(db::Database &db, const QString &tabella, const QString &condizione,
                          const QVariantList &valori, const QVariantMap &scritto);
// The message while the outcome is not known yet (`diCosa`: "del documento n. 3", "della scadenza").
QString messaggioEsitoNonNoto(const QString &diCosa);
