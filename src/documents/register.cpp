#include "documents/register.h"

// The document computations run without windows; the document windows register here.
void REGISTRA_FINESTRE_DOCUMENTI() {}
