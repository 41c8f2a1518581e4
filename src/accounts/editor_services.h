#pragma once
// Posting, due dates and the cash-book entry for the document editor's save, which sits below
// the accounts.

// Installs them into SERVIZI() for the editor's save. The cash-book entry goes
// through the registration window the program installs (saved as proposed without one).
void INSTALLA_SERVIZI_CASCATA();
