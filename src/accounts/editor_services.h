#pragma once
// Posting and due dates for the document editor's save, which sits below the accounts.

// Installs them into the editor's save (documenti::SERVIZI_CASCATA); the windows of the cash
// book and of the accounting card are installed by the accounts' forms.
void INSTALLA_SERVIZI_CASCATA();
