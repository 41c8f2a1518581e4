#pragma once
// What follows a document's save on the accounts side, and the completion of a posting that did
// not run, for the documents' windows, which sit below the accounts.

#include <functional>

// Installs them into SERVIZI() (dopoSalvataggio, completaContabilizzazione). A payment goes
// through the cash-book window the program installs (saved as proposed without one); a supplier
// invoice's card is shown by mostraScheda (none: not shown).
void INSTALLA_SERVIZI_CASCATA(std::function<void(int scheda)> mostraScheda = {});
