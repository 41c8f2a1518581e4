#pragma once
// Registers the windows of account cards and payments with the program.

void REGISTRA_FINESTRE_CONTABILITA();
