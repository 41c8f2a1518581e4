#include "output/register.h"

void REGISTRA_FINESTRE_USCITA() {}
