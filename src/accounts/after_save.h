#pragma once
// What follows a document's save on the accounts side, once the save has committed: the document
// posted once, from the value as stored (its card created or recomputed with the term's costs
// already in the figures, and its due dates); an existing delivery note's deferred invoice posted
// again; a new paid document's payment registered in the cash book; a supplier invoice's
// accounting card shown (mostraScheda, the card's window where the program has one). Each posting
// is a transaction of its own; a step that fails is told in the result and the document stays
// saved. Installed as SERVIZI().dopoSalvataggio.

#include "accounts/payment_store.h"
#include "documents/accounts_after_save.h"
#include "documents/document.h"

#include <functional>

namespace contabilita
{

// The document editor's message of due dates kept because one is paid or presented.
inline const QString &MSG_SCADENZE_FISSATE = MSG_SCADENZE_DA_SCHEDA;

documenti::EsitoContabile DOPO_SALVATAGGIO(const documenti::Documento &salvato,
                                           const documenti::RichiestaContabile &richiesta,
                                           const std::function<void(int scheda)> &mostraScheda = {});

} // namespace contabilita
