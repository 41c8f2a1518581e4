/*
 * Forwards print requests to the service hooks in SERVIZI(), failing quietly when a hook is empty.
 */
#include "documents/printing.h"

#include "core/base/service_registry.h"

bool STAMPA_DOCUMENTO_DISPONIBILE()
{
    return static_cast<bool>(SERVIZI().stampaDocumento);
}

bool ESEGUI_STAMPA_DOCUMENTO(int codice, int copie, int stampante, const QString &modo)
{
    const auto stampa = SERVIZI().stampaDocumento;
    return stampa ? stampa(codice, copie, stampante, modo) : false;
}

bool ESEGUI_STAMPA_ORDINE_FORNITORE(int codice, bool anteprima)
{
    const auto stampa = SERVIZI().stampaOrdineFornitore;
    if (!stampa)
        return false;
    // True whenever a service exists; the print's own outcome is not reported.
    stampa(codice, anteprima);
    return true;
}
