#pragma once
// What the save of a document carries into the rest of the archive. Inside the save's
// transaction: the pupils' reservations served by the lines, the lots, the empty supplier headers
// of installation 1014. After the commit, each a write of its own: what follows on the accounts
// side (the document posted once as stored with its due dates, the re-posting of the invoice that
// bills a delivery note, the cash-book entry of a paid document, the accounting card of a supplier
// invoice), reached through SERVIZI().dopoSalvataggio (core/base/service_registry.h), which the
// accounts subsystem installs; then the lines without stock moved to an order (1014) and the
// print-out.

#include "core/base/service_registry.h"
#include "documents/editor/document_editor.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace documenti
{

// What the steps after the commit did.
struct EsitoCascata {
    int scheda = 0;     // the card of the posting, 0 when the type is not posted
    QStringList avvisi; // a step that failed or was refused, in Italian; the document stays saved
    bool stampato = false;
    // The document was deleted by another workstation after its save: nothing posted or printed.
    bool cancellato = false;
};

// The steps after the commit of the editor's save; nuovo: the document was new when the save
// began. No transaction is open when it runs; each step writes in a transaction of its own.
EsitoCascata CASCATA_DOPO_SALVATAGGIO(const EditorDocumento &editor, bool nuovo);

// --- inside the save's transaction ---------------------------------------------------------

// A pupil's reservation of the article served by `quantita` copies just delivered: an arrived
// quantity is taken off the reservation (never below 0); a reservation held or handed over
// (state 2 or 3) of exactly that quantity is deleted. Returns 1.
int ADEGUA_PRENOTAZIONE_CONSEGNATA(db::Database &db, int alunno, int articolo, double quantita);

// The lots of the document: each entry becomes this document's; a stored lot with another
// quantity is updated (deleted at 0 or less), a missing one inserted. Returns 1.
int SCRIVI_LOTTI_DOCUMENTO(db::Database &db, int documento, QList<VoceLotto> &lotti);

// Installation 1014, customer type 7: one empty header per distributing supplier of the
// document's books that has none yet; a failing insert is logged and skipped.
void CREA_TESTATE_FORNITORI(db::Database &db, int documento, int tipo, const QDate &data);

// Installation 1014: the document's lines whose article has no stock move into a new customer
// order of the account; failing statements are logged and skipped. One transaction.
void SPOSTA_RIGHE_SENZA_GIACENZA(db::Database &db, int documento, int anagrafica);

} // namespace documenti
