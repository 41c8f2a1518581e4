#include "accounts/register.h"

#include "accounts/editor_services.h"
#include "accounts/maintenance_services.h"

// Posting and due dates run without windows; the account-card windows register here, and the
// posting the archive maintenance calls.
void REGISTRA_FINESTRE_CONTABILITA()
{
    INSTALLA_QUADRATURA_MANUTENZIONE();
    INSTALLA_SERVIZI_CASCATA();
}
