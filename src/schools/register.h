#pragma once
// Registers the school data module and the school windows with the program.

void REGISTRA_FINESTRE_SCUOLE();
