#include "output/register.h"

#include "core/base/date_record.h"
#include "core/base/service_registry.h"
#include "core/records/records.h"
#include "core/shell/commands.h"
#include "masterdata/account_browser.h"
#include "output/einvoice_writer.h"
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
    SERVIZI().stampaDocumento = STAMPA_DOCUMENTO_ARCHIVIO;
    SERVIZI().stampaOrdineFornitore = STAMPA_ORDINE_FORNITORE;
    // Posting gives a public body's document its e-invoice row before its due dates.
    SERVIZI().preparaFatturaPA = fatturapa::PREPARA_DOCUMENTO_PA;

    // The account browser's linked files: document and card 0, the chosen account.
    REGISTRA_COMANDO(ComandiAnagrafica::DOCUMENTI_ALLEGATI, [] {
        TFRM_ELENCO_DOCUMENTI_ESTERNI allegati(QApplication::activeWindow());
        allegati.COD_DOCUMENTO = 0;
        allegati.COD_SCHEDARIO = 0;
        allegati.ANAGRAFICA = ANAGRAFICA_CORRENTE;
        allegati.exec();
    });
    // The account browser's goods delivered to the chosen account.
    REGISTRA_COMANDO(ComandiAnagrafica::STAMPA_CONSEGNATO, [] {
        TFRM_STAMPA_CONSEGNE consegne(QApplication::activeWindow());
        consegne.CODICE_ANAGRAFICA = ANAGRAFICA_CORRENTE.CODICE;
        consegne.exec();
    });
    // The accounting card's "Esporta F.E.", and the "&Allegati" of the accounting card and of the
    // document header card (card 0).
    SERVIZI().esportaFatturaElettronica = [](QWidget *padre, int documento) {
        TFRM_MODULO_PA fe(padre);
        fe.CODICE_DOCUMENTO = documento;
        fe.exec();
    };
    SERVIZI().mostraAllegati = [](QWidget *padre, int documento, int scheda,
                                  const SCH_ANAGRAFICA &anagrafica) {
        TFRM_ELENCO_DOCUMENTI_ESTERNI elenco(padre);
        elenco.COD_DOCUMENTO = documento;
        elenco.COD_SCHEDARIO = scheda;
        elenco.ANAGRAFICA = anagrafica;
        elenco.exec();
    };
    // The ledger print's arrival text: the linked electronic invoice in the receipts backup.
    SERVIZI().cercaFileArrivo = [](int documento, QString &nomeFile, RECORD_DATA_GMA &data) {
        QString link;
        LEGGI_XML_COLLEGATO_DOCUMENTO(documento, link);
        if (link.isEmpty())
            return false;
        CERCA_FILE_IN_BACKUP(link, nomeFile, data);
        return !nomeFile.isEmpty();
    };
}
