#include "documents/register.h"

#include "core/shell/commands.h"
#include "documents/forms/account_documents_form.h"
#include "documents/forms/document_browser_form.h"
#include "documents/forms/exchange_form.h"
#include "documents/forms/type_chooser_form.h"
#include "masterdata/account_browser.h"

#include <QApplication>

// The document computations run without windows; the document windows register here.
void REGISTRA_FINESTRE_DOCUMENTI()
{
    REGISTRA_COMANDO(ComandiAnagrafica::NUOVO_DOCUMENTO, APRI_SELEZIONE_DOCUMENTO);

    // The documents of the account chosen in the account browser.
    REGISTRA_COMANDO(ComandiAnagrafica::DOCUMENTI_VARI, [] {
        TFRM_ALTRIDOC altri(QApplication::activeWindow());
        altri.CODICE_ANAGRAFICA = ANAGRAFICA_CORRENTE.CODICE;
        altri.TIPO_ANAGRAFICA = ANAGRAFICA_CORRENTE.COD_TIPO;
        altri.exec();
    });

    // The supplier orders from the main window's menu.
    REGISTRA_COMANDO(Comandi::ORDINI_DISTRIBUTORI, [] {
        auto *elenco = new TFRM_DOCUMENTI;
        MOSTRA_FIGLIA(elenco);
        elenco->showMaximized();
        elenco->SELEZIONA_TIPO_DOCUMENTO(10, QStringLiteral("F"));
    });
    // The exchange of documents between installations.
    REGISTRA_COMANDO(Comandi::ESPORTAZIONE_DOCUMENTI, [] { APRI_ESPORTAZIONE_DOCUMENTI(); });
}
