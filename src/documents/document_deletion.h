#pragma once
// Deleting a stored document with every row keyed by its code: lines, line notes, lots,
// e-invoice data, notes, agent and courier rows, containers, agenda notices, attachment links
// and the delivery-note links where it is the invoice: nothing of a deleted document is left
// behind. The linked files stay on disk.

#include "platform/db/database.h"

#include <QString>

namespace documenti
{

// Why the document may not be deleted (an account card, an invoice that bills it); empty when
// it may. The texts name the document and what to do first.
QString MOTIVO_DIVIETO_ELIMINAZIONE(db::Database &db, int codice);
// Why the document's type may not change (it has an account card); empty when it may.
QString MOTIVO_DIVIETO_CAMBIO_TIPO(db::Database &db, int codice);

// Deletes the document with its rows in one transaction, after checking it again inside it; the
// bookings ordered on it go back to waiting (state 0, nothing ordered). Returns the refusal
// (nothing deleted; the conflict message when the document is no longer there) or an empty text. Throws
// db::DbError when the archive fails (nothing deleted). With logga the deletion is written to the ".ctr" log
// after the commit.
QString ELIMINA_DOCUMENTO_COMPLETO(db::Database &db, int codice, bool logga = false);

// The same inside a transaction the caller holds (the merge of documents).
QString eliminaDocumentoInTransazione(db::Database &db, int codice);

} // namespace documenti
