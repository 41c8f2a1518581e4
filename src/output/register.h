#pragma once

// Registers the windows of electronic invoices, their notices and attachments, and document labels;
// installs the print dispatcher and the account browser's deliveries print.

void REGISTRA_FINESTRE_USCITA();
