#pragma once
// The master-data subsystem's commands and openers in the main window's command registry.

// Registers every command of the subsystem (calls the registrations of its parts).
void REGISTRA_ANAGRAFICHE_MAGAZZINO();
