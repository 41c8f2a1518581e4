#pragma once
// What follows a document's save on the accounts side, and the completion of a posting that did
// not run, for the documents' windows, which sit below the accounts.

// Installs them into SERVIZI() (dopoSalvataggio, completaContabilizzazione). A payment goes
// through the cash-book window the program installs (saved as proposed without one).
void INSTALLA_SERVIZI_CASCATA();
