#include "reservations/register.h"

#include "core/shell/commands.h"

void REGISTRA_FINESTRE_PRENOTAZIONI()
{
    // The counter: reservation card, desk, slips.

    // Supply: goods receipt, loading against orders, automatic orders and returns.
}
