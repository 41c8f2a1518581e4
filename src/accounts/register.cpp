#include "accounts/register.h"

#include "accounts/cash_book.h"
#include "accounts/editor_services.h"
#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/cash_book_form.h"
#include "accounts/maintenance_services.h"
#include "documents/accounting_card_opener.h"
#include "documents/editor/save_cascade.h"

#include <QApplication>

// Posting and due dates run without windows; the account-card windows register here, and the
// posting the archive maintenance calls.
void REGISTRA_FINESTRE_CONTABILITA()
{
    INSTALLA_QUADRATURA_MANUTENZIONE();
    INSTALLA_SERVIZI_CASCATA();
    // The cash-book entry of a payment is checked and saved by the user in its window.
    contabilita::IMPOSTA_ESECUTORE_PRIMANOTA([](const contabilita::RichiestaPrimaNota &r) {
        TFRM_REGISTRAZIONE f(QApplication::activeWindow());
        f.CODICE_SCHEDA_CONTABILE = r.CODICE_SCHEDA_CONTABILE;
        f.TABELLA_PROVENIENZA = r.TABELLA_PROVENIENZA;
        f.CODICE_DOCUMENTO = r.CODICE_DOCUMENTO;
        f.NUMERO_RATA = r.NUMERO_RATA;
        f.CODICE_REGISTRAZIONE = r.CODICE_REGISTRAZIONE;
        f.VERSO = r.VERSO;
        f.REGISTRAZIONE_PAGATA = r.REGISTRAZIONE_PAGATA;
        f.IMPORTO_REGISTRAZIONE = r.IMPORTO_REGISTRAZIONE;
        f.DATA_REGISTRAZIONE = r.DATA_REGISTRAZIONE;
        f.exec();
        return f.CODICE_REGISTRAZIONE;
    });
    // The accounting card a supplier invoice's save opens, by its card code.
    documenti::SERVIZI_CASCATA().apriSchedaContabile = [](int scheda) {
        TFRM_SCHEDA_003 f(QApplication::activeWindow());
        if (f.APRI_SCHEDA_CONTABILE(scheda, false))
            f.exec();
    };
    // The accounting card of a document, for the editor, the deferred invoices and the ledgers.
    INSTALLA_APRI_SCHEDA_CONTABILE([](int documento) {
        return APRI_SCHEDA_CONTABILE_DOCUMENTO(documento, QApplication::activeWindow());
    });
}
