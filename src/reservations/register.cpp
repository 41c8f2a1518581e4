#include "reservations/register.h"

#include "core/shell/commands.h"
#include "reservations/forms/ready_list_form.h"
#include "reservations/forms/reservation_desk_form.h"
#include "reservations/forms/reservation_slips_print.h"

void REGISTRA_FINESTRE_PRENOTAZIONI()
{
    // The counter: reservation card, desk, slips.
    // The card opens from the classes form and the desk (APRI_PRENOTAZIONE); its sheets print
    // through the report layer's preview unless a caller replaced it.
    IMPOSTA_ANTEPRIMA_STPRENOTAZIONE({});
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI, [] { APRI_SCHEDA_PRENOTAZIONI(); });
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI_DA_RITIRARE, [] {
        auto *elenco = new TFRM_ELENCOPRENOTAZIONI;
        MOSTRA_FIGLIA(elenco);
        elenco->showMaximized();
    });

    // Supply: goods receipt, loading against orders, automatic orders and returns.
}
