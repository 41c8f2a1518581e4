/*
 * Installs two maintenance entry points into SERVIZI(); each runs its reservation routine on
 * archivio() with 0 as argument and adapts the caller's text-only progress callback.
 */
#include "reservations/maintenance_services.h"

#include "core/base/service_registry.h"
#include "core/data/archive.h"
#include "reservations/replanning.h"

namespace
{

// Drops the two numbers and forwards only the text; nothing is called when no callback was given.
AVANZAMENTO_PRENOTAZIONI testo(const std::function<void(const QString &)> &avanzamento)
{
    return [avanzamento](int, int, const QString &t) {
        if (avanzamento)
            avanzamento(t);
    };
}

} // namespace

void INSTALLA_SERVIZI_PRENOTAZIONI_MANUTENZIONE()
{
    SERVIZI().ricalcolaAnnullatoClienti = [](const std::function<void(const QString &)> &avanzamento) {
        AGGIORNA_ANNULLATO_CLIENTI(archivio(), 0, testo(avanzamento));
    };
    SERVIZI().riallineaOrdiniFornitore = [](const std::function<void(const QString &)> &avanzamento) {
        QUADRA_ORDINI_FORNITORE(archivio(), 0, testo(avanzamento));
    };
}
