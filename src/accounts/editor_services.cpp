/*
 * Connects the accounts side to the shared service registry. The after-save hook hands each saved
 * document and its posting request to DOPO_SALVATAGGIO, together with the card-display callback.
 * The completion hook runs COMPLETA_CONTABILIZZAZIONI.
 */
#include "accounts/editor_services.h"

#include "accounts/after_save.h"
#include "accounts/posting.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "platform/db/database.h"

void INSTALLA_SERVIZI_CASCATA(std::function<void(int scheda)> mostraScheda)
{
    Servizi &s = SERVIZI();
    s.dopoSalvataggio = documenti::DopoSalvataggio(
        [mostraScheda = std::move(mostraScheda)](const documenti::Documento &salvato,
                                                 const documenti::RichiestaContabile &richiesta) {
            return contabilita::DOPO_SALVATAGGIO(salvato, richiesta, mostraScheda);
        });
    s.completaContabilizzazione = [](int documento) {
        try {
            contabilita::COMPLETA_CONTABILIZZAZIONI(documento);
        } catch (const db::DbError &e) {
            NOTIFICA().warning(e.message());
        }
    };
}
