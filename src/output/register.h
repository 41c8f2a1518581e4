#pragma once

// Registers the windows of electronic invoices, their notices and attachments, and document labels.

void REGISTRA_FINESTRE_USCITA();
