#include "output/register.h"

// The electronic-invoice form is opened by the accounting card with a document code; nothing
// to register in the main window yet.
void REGISTRA_FINESTRE_USCITA() {}
