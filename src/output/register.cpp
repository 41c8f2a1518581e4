#include "output/register.h"

#include "accounts/forms/accounting_card_form.h"
#include "accounts/ledger.h"
#include "core/records/records.h"
#include "core/shell/commands.h"
#include "documents/forms/header_card_form.h"
#include "documents/printing.h"
#include "masterdata/account_browser.h"
#include "output/forms/attachments_form.h"
#include "output/forms/einvoice_form.h"
#include "output/forms/print_dispatch.h"
#include "output/forms/small_prints.h"
#include "output/forms/supplier_order_print.h"
#include "output/sdi_receipts.h"

#include <QApplication>

// The electronic-invoice form is opened by the accounting card with a document code.
void REGISTRA_FINESTRE_USCITA()
{
    // Every stored document prints through the dispatcher.
    INSTALLA_STAMPA_DOCUMENTO(STAMPA_DOCUMENTO_ARCHIVIO);
    INSTALLA_STAMPA_ORDINE_FORNITORE(STAMPA_ORDINE_FORNITORE);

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
    // The account browser's goods delivered to the chosen account.
    REGISTRA_COMANDO(ComandiAnagrafica::STAMPA_CONSEGNATO, [] {
        TFRM_STAMPA_CONSEGNE consegne(QApplication::activeWindow());
        consegne.CODICE_ANAGRAFICA = ANAGRAFICA_CORRENTE.CODICE;
        consegne.exec();
    });
    // The accounting card's "Esporta F.E." and "&Allegati".
    TFRM_SCHEDA_003::esportaFatturaElettronica = [](QWidget *padre, int documento) {
        TFRM_MODULO_PA fe(padre);
        fe.CODICE_DOCUMENTO = documento;
        fe.exec();
    };
    TFRM_SCHEDA_003::allegati = [](QWidget *padre, int documento, int scheda,
                                   const SCH_ANAGRAFICA &anagrafica) {
        TFRM_ELENCO_DOCUMENTI_ESTERNI elenco(padre);
        elenco.COD_DOCUMENTO = documento;
        elenco.COD_SCHEDARIO = scheda;
        elenco.ANAGRAFICA = anagrafica;
        elenco.exec();
    };
    // The ledger print's arrival text: the linked electronic invoice in the receipts backup.
    IMPOSTA_CERCA_FILE_ARRIVO([](int documento, QString &nomeFile, RECORD_DATA_GMA &data) {
        QString link;
        LEGGI_XML_COLLEGATO_DOCUMENTO(documento, link);
        if (link.isEmpty())
            return false;
        CERCA_FILE_IN_BACKUP(link, nomeFile, data);
        return !nomeFile.isEmpty();
    });
}
