#pragma once
// Printing a stored document or a supplier order through the print services of the output
// subsystem (Servizi::stampaDocumento, stampaOrdineFornitore), which sits above every caller.

#include <QString>

// True when the document print service is installed.
bool STAMPA_DOCUMENTO_DISPONIBILE();

// Prints through the installed service (see Servizi::stampaDocumento); false, printing nothing,
// when there is none.
bool ESEGUI_STAMPA_DOCUMENTO(int codice, int copie, int stampante, const QString &modo);

// A supplier order printed as its list of titles (the order generation prints each order it
// saves); preview shows it on screen. False, printing nothing, when no service is installed.
bool ESEGUI_STAMPA_ORDINE_FORNITORE(int codice, bool anteprima);
