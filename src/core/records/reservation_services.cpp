/*
 * Provides the default title-by-title stock update, and installs and looks up the reservation
 * engine held in the service registry.
 */
#include "core/records/reservation_services.h"

#include "core/base/service_registry.h"

#include <stdexcept>

void ServiziPrenotazioni::AGGIORNA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli)
{
    for (GIACENZA_DA_AGGIORNARE &t : titoli) {
        t.GIACENZA = AGGIORNA_GIACENZA_ARTICOLO(db, t.ARTICOLO, t.DATA_INVENTARIO, t.QTA_MEMORIZZATA);
        // The article copy is kept equal to the stored stock, so callers can read the new value
        // from either field.
        t.ARTICOLO.QTA = t.GIACENZA;
    }
}

void REGISTRA_SERVIZI_PRENOTAZIONI(std::shared_ptr<ServiziPrenotazioni> servizi)
{
    SERVIZI().prenotazioni = std::move(servizi);
}

ServiziPrenotazioni *SERVIZI_PRENOTAZIONI()
{
    return SERVIZI().prenotazioni.get();
}

ServiziPrenotazioni &SERVIZI_PRENOTAZIONI_INSTALLATI()
{
    ServiziPrenotazioni *servizi = SERVIZI_PRENOTAZIONI();
    if (!servizi)
        throw std::logic_error("reservation services not installed");
    return *servizi;
}
