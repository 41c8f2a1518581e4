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
