#pragma once
// The accounting card's window as the accounts' own windows open it, and the save of a supplier
// invoice: modal, over the active window.

struct SCH_ANAGRAFICA;

// The card by its code; nothing shown when it cannot be opened.
void MOSTRA_SCHEDA_CONTABILE(int scheda);
// A new card for the account, entered by hand.
void NUOVA_SCHEDA_CONTABILE(const SCH_ANAGRAFICA &anagrafica);
