#include "accounts/register.h"

#include "accounts/cash_book.h"
#include "accounts/editor_services.h"
#include "accounts/forms/card_windows.h"
#include "accounts/forms/cash_book_form.h"
#include "accounts/forms/ledger_form.h"
#include "accounts/forms/margins_form.h"
#include "accounts/forms/statement_form.h"
#include "accounts/maintenance_services.h"
#include "core/base/service_registry.h"
#include "core/records/records.h"
#include "core/shell/commands.h"
#include "documents/forms/document_browser_form.h"
#include "masterdata/account_browser.h"

#include <QApplication>

// Posting and due dates run without windows; the account-card windows register here, and the
// posting the archive maintenance calls.
void REGISTRA_FINESTRE_CONTABILITA()
{
    INSTALLA_QUADRATURA_MANUTENZIONE();
    INSTALLA_SERVIZI_CASCATA(MOSTRA_SCHEDA_CONTABILE); // a supplier invoice's card after its save
    // F5 of the document browser: the margin analysis of the row's document.
    SERVIZI().mostraAnalisiMargini = [](QWidget *parent, int documento) {
        TFRM_AnalisiFattura analisi(parent);
        analisi.DOCUMENTO_ANALISI = documento;
        analisi.CONDIZIONE_ANALISI.clear();
        analisi.exec();
    };
    // The cash-book entry of a payment is checked and saved by the user in its window.
    SERVIZI().confermaPrimaNota =
        contabilita::ConfermaPrimaNota([](const contabilita::RichiestaPrimaNota &r) {
            TFRM_REGISTRAZIONE f(QApplication::activeWindow());
            f.CODICE_SCHEDA_CONTABILE = r.CODICE_SCHEDA_CONTABILE;
            f.TABELLA_PROVENIENZA = r.TABELLA_PROVENIENZA;
            f.CODICE_DOCUMENTO = r.CODICE_DOCUMENTO;
            f.DOCUMENTO_SCHEDA = r.DOCUMENTO_SCHEDA;
            f.DALLA_SCHEDA = r.DALLA_SCHEDA;
            f.NUMERO_RATA = r.NUMERO_RATA;
            f.ORDINE_SCADENZA = r.ORDINE_SCADENZA;
            f.CODICE_REGISTRAZIONE = r.CODICE_REGISTRAZIONE;
            f.VERSO = r.VERSO;
            f.REGISTRAZIONE_PAGATA = r.REGISTRAZIONE_PAGATA;
            f.IMPORTO_REGISTRAZIONE = r.IMPORTO_REGISTRAZIONE;
            f.DATA_REGISTRAZIONE = r.DATA_REGISTRAZIONE;
            f.exec();
            return f.CODICE_REGISTRAZIONE;
        });
    // The account browser's ledger and complete movements, on ANAGRAFICA_CORRENTE.
    REGISTRA_COMANDO(ComandiAnagrafica::FATTURE_MOVIMENTI, [] {
        TFRM_FATTMOVIMENTI schedario(QApplication::activeWindow());
        schedario.exec();
    });
    REGISTRA_COMANDO(ComandiAnagrafica::SCHEDARIO_CLIENTE, [] {
        TFRM_MovComplessivi movimenti(QApplication::activeWindow());
        movimenti.CODICE_ANAGRAFICA = ANAGRAFICA_CORRENTE.CODICE;
        movimenti.IMPOSTA_ANAGRAFICA(1);
        movimenti.exec();
    });
}
