#include "documents/printing.h"

namespace
{
StampaDocumento &installata()
{
    static StampaDocumento stampa;
    return stampa;
}

StampaOrdineFornitore &ordineInstallato()
{
    static StampaOrdineFornitore stampa;
    return stampa;
}
} // namespace

void INSTALLA_STAMPA_DOCUMENTO(StampaDocumento stampa)
{
    installata() = std::move(stampa);
}

bool STAMPA_DOCUMENTO_DISPONIBILE()
{
    return static_cast<bool>(installata());
}

bool ESEGUI_STAMPA_DOCUMENTO(int codice, int copie, int stampante, const QString &modo)
{
    const StampaDocumento &stampa = installata();
    return stampa ? stampa(codice, copie, stampante, modo) : false;
}

void INSTALLA_STAMPA_ORDINE_FORNITORE(StampaOrdineFornitore stampa)
{
    ordineInstallato() = std::move(stampa);
}

bool ESEGUI_STAMPA_ORDINE_FORNITORE(int codice, bool anteprima)
{
    const StampaOrdineFornitore &stampa = ordineInstallato();
    if (!stampa)
        return false;
    stampa(codice, anteprima);
    return true;
}
