#include "accounts/editor_services.h"

#include "accounts/cash_book.h"
#include "accounts/due_dates.h"
#include "accounts/posting.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "platform/db/database.h"

void INSTALLA_SERVIZI_CASCATA()
{
    Servizi &s = SERVIZI();
    s.contabilizzaDocumento = [](int documento, int tipo, bool esistente) {
        contabilita::Quadrature q;
        q.DOCUMENTO_ESISTENTE = esistente;
        q.CODICE_DOCUMENTO = documento;
        return q.QUADRA_DOCUMENTO(tipo);
    };
    s.contabilizzaSalvato = [](const documenti::Documento &documento, bool esistente) {
        contabilita::Quadrature q;
        q.DOCUMENTO_ESISTENTE = esistente;
        return q.QUADRA_DOCUMENTO(documento);
    };
    s.completaContabilizzazione = [](int documento) {
        try {
            contabilita::COMPLETA_CONTABILIZZAZIONI(documento);
        } catch (const db::DbError &e) {
            NOTIFICA().warning(e.message());
        }
    };
    s.rigeneraScadenze = [](const QString &tipoAnagrafica, int scheda) {
        contabilita::GENERAZIONE_SCADENZE(tipoAnagrafica, scheda);
    };
    // The cash-book window where the program has one; saved as proposed without it.
    s.registraPagamento = [](int scheda, double importo, const QString &data, int direzione) {
        contabilita::RichiestaPrimaNota r;
        r.CODICE_SCHEDA_CONTABILE = scheda;
        r.TABELLA_PROVENIENZA = contabilita::TABELLA_SCHEDARIO;
        r.VERSO = direzione;
        r.REGISTRAZIONE_PAGATA = true;
        r.IMPORTO_REGISTRAZIONE = importo;
        r.DATA_REGISTRAZIONE = data;
        return contabilita::ESEGUI_REGISTRAZIONE_PRIMANOTA(r);
    };
}
