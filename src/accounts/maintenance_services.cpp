#include "accounts/maintenance_services.h"

#include "accounts/posting.h"
#include "core/admin/archive_maintenance.h"

void INSTALLA_QUADRATURA_MANUTENZIONE()
{
    SERVIZI_MANUTENZIONE().QUADRA_DOCUMENTO = [](int documento, int tipo) {
        contabilita::Quadrature quadrature;
        quadrature.DOCUMENTO_ESISTENTE = false;
        quadrature.CODICE_DOCUMENTO = documento;
        quadrature.QUADRA_DOCUMENTO(tipo);
    };
}
