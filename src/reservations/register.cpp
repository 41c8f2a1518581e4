#include "reservations/register.h"

#include "core/records/records.h"
#include "core/shell/commands.h"
#include "masterdata/account_browser.h"
#include "reservations/forms/arrivals_print.h"
#include "reservations/forms/auto_order_form.h"
#include "reservations/forms/auto_return_form.h"
#include "reservations/forms/booking_situation_form.h"
#include "reservations/forms/goods_loading_form.h"
#include "reservations/forms/goods_receipt_form.h"
#include "reservations/forms/ready_list_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_desk_form.h"
#include "reservations/maintenance_services.h"
#include "reservations/services.h"
#include "schools/forms/school_windows.h"

#include <QApplication>

namespace
{

// The booking situation, modal.
void apriSituazione(int modo, int fornitore)
{
    TFRM_SITUAZIONEGENERALE situazione(QApplication::activeWindow());
    situazione.MODO = modo;
    situazione.FORNITORE = fornitore;
    situazione.exec();
}

// The automatic orders, modal, for one supplier or (0) all.
void apriOrdiniAutomatici(int fornitore)
{
    TFRM_AUTOORDINE ordini(QApplication::activeWindow());
    ordini.FORNITORE = fornitore;
    ordini.exec();
}

} // namespace

void REGISTRA_FINESTRE_PRENOTAZIONI()
{
    INSTALLA_SERVIZI_PRENOTAZIONI();
    // The routines the archive maintenance calls.
    INSTALLA_SERVIZI_PRENOTAZIONI_MANUTENZIONE();

    // The counter: reservation card, desk, slips.
    // The card opens from the classes form and the desk (APRI_PRENOTAZIONE).
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI, [] { APRI_SCHEDA_PRENOTAZIONI(); });
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI_DA_RITIRARE, [] {
        auto *elenco = new TFRM_ELENCOPRENOTAZIONI;
        MOSTRA_FIGLIA(elenco);
        elenco->showMaximized();
    });

    // Supply: goods receipt, loading against orders, automatic orders and returns.
    REGISTRA_COMANDO(Comandi::CARICAMENTO_CON_ASSEGNAMENTO, [] {
        TFRM_CB_EVASIORINI evasione(QApplication::activeWindow());
        evasione.exec();
    });
    REGISTRA_COMANDO(Comandi::CARICAMENTO_MERCE, [] {
        {
            TFRM_CARICAMENTO_MERCE carico(QApplication::activeWindow());
            carico.exec();
        }
        // The general check gives the loaded copies to the waiting pupils.
        apriSituazione(1, 0);
    });
    REGISTRA_COMANDO(Comandi::SITUAZIONE, [] { apriSituazione(0, 0); });
    REGISTRA_COMANDO(Comandi::STAMPA_CONSEGNE_ARRIVI, [] {
        TFRM_STCONSEGNE arrivi(QApplication::activeWindow());
        arrivi.exec();
    });
    REGISTRA_COMANDO(Comandi::GENERAZIONE_ORDINI, [] { apriOrdiniAutomatici(0); });
    REGISTRA_COMANDO(ComandiAnagrafica::GENERA_ORDINE,
                     [] { apriOrdiniAutomatici(ANAGRAFICA_CORRENTE.CODICE); });
    REGISTRA_COMANDO(ComandiAnagrafica::GENERAZIONE_RESE, [] {
        TFRM_AUTORESE rese(QApplication::activeWindow());
        rese.FORNITORE = ANAGRAFICA_CORRENTE.CODICE;
        rese.exec();
    });
    REGISTRA_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOTAZIONI,
                     [] { apriSituazione(2, ANAGRAFICA_CORRENTE.CODICE); });

    // The reservation card of a pupil chosen on a class list (the classes form).
    REGISTRA_COMANDO(ComandiScuole::PRENOTAZIONE_CLASSE,
                     [](QWidget *parent, int alunno, int rifLista, int, bool) {
                         return APRI_PRENOTAZIONE(parent, alunno, rifLista);
                     });
}
