#include "core/records/reservation_services.h"

#include <stdexcept>

namespace
{

std::shared_ptr<ServiziPrenotazioni> &installati()
{
    static std::shared_ptr<ServiziPrenotazioni> servizi;
    return servizi;
}

} // namespace

void ServiziPrenotazioni::AGGIORNA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli)
{
    for (GIACENZA_DA_AGGIORNARE &t : titoli) {
        t.GIACENZA = AGGIORNA_GIACENZA_ARTICOLO(db, t.ARTICOLO, t.DATA_INVENTARIO, t.QTA_MEMORIZZATA);
        t.ARTICOLO.QTA = t.GIACENZA;
    }
}

void REGISTRA_SERVIZI_PRENOTAZIONI(std::shared_ptr<ServiziPrenotazioni> servizi)
{
    installati() = std::move(servizi);
}

ServiziPrenotazioni *SERVIZI_PRENOTAZIONI()
{
    return installati().get();
}

ServiziPrenotazioni &SERVIZI_PRENOTAZIONI_INSTALLATI()
{
    if (!installati())
        throw std::logic_error("reservation services not installed");
    return *installati();
}
