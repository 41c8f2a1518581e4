#include "accounts/register.h"

// Posting and due dates run without windows; the account-card windows register here.
void REGISTRA_FINESTRE_CONTABILITA() {}
