#include "output/register.h"

#include "core/records/records.h"
#include "core/shell/commands.h"
#include "documents/forms/header_card_form.h"
#include "masterdata/account_browser.h"
#include "output/forms/attachments_form.h"

#include <QApplication>

// The electronic-invoice form is opened by the accounting card with a document code.
void REGISTRA_FINESTRE_USCITA()
{
    // The account browser's linked files: document and card 0, the chosen account.
    REGISTRA_COMANDO(ComandiAnagrafica::DOCUMENTI_ALLEGATI, [] {
        TFRM_ELENCO_DOCUMENTI_ESTERNI allegati(QApplication::activeWindow());
        allegati.COD_DOCUMENTO = 0;
        allegati.COD_SCHEDARIO = 0;
        allegati.ANAGRAFICA = ANAGRAFICA_CORRENTE;
        allegati.exec();
    });
    // The document header card's attachments: the document, no card.
    TFRM_SCHEDA_005::allegati = [](QWidget *parent, int documento, const SCH_ANAGRAFICA &anagrafica) {
        TFRM_ELENCO_DOCUMENTI_ESTERNI allegati(parent);
        allegati.COD_DOCUMENTO = documento;
        allegati.COD_SCHEDARIO = 0;
        allegati.ANAGRAFICA = anagrafica;
        allegati.exec();
    };
}
