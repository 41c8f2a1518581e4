#pragma once
// Registers the counter and supply windows with the program.

void REGISTRA_FINESTRE_PRENOTAZIONI();
