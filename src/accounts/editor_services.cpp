#include "accounts/editor_services.h"

#include "accounts/due_dates.h"
#include "accounts/posting.h"
#include "documents/editor/save_cascade.h"

void INSTALLA_SERVIZI_CASCATA()
{
    documenti::ServiziCascata &s = documenti::SERVIZI_CASCATA();
    s.contabilizza = [](int documento, int tipo, bool esistente) {
        contabilita::Quadrature q;
        q.DOCUMENTO_ESISTENTE = esistente;
        q.CODICE_DOCUMENTO = documento;
        return q.QUADRA_DOCUMENTO(tipo);
    };
    s.generaScadenze = [](const QString &tipoAnagrafica, int scheda) {
        contabilita::GENERAZIONE_SCADENZE(tipoAnagrafica, scheda);
    };
}
