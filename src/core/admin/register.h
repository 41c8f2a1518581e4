#pragma once
// The administration windows (companies, users, settings, about box): their openers in the
// main window's command registry.

// Registers the openers of "Dati anagrafici DITTA", "Opzioni", "Gestione Utenti" and
// "Informazioni".
void REGISTRA_FINESTRE_AMMINISTRAZIONE();

// The company dialog of the menu: the chooser when MULTIDITTA is not "N", else the card of the
// current company.
void APRI_DIALOGO_DITTA();
