/*
 * Sets SERVIZI().contabilizzaComeNuovo to post a document through a fresh Quadrature, marked as
 * not yet existing, by the given type.
 */
#include "accounts/maintenance_services.h"

#include "accounts/posting.h"
#include "core/base/service_registry.h"

void INSTALLA_QUADRATURA_MANUTENZIONE()
{
    SERVIZI().contabilizzaComeNuovo = [](int documento, int tipo) {
        contabilita::Quadrature quadrature;
        quadrature.DOCUMENTO_ESISTENTE = false;
        quadrature.CODICE_DOCUMENTO = documento;
        quadrature.QUADRA_DOCUMENTO(tipo);
    };
}
