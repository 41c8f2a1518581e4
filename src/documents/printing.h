#pragma once
// Printing a stored document. The print dispatcher lives in the output subsystem, above every
// caller (the editor's save, the document windows, the accounting card): it installs itself here
// at start, and callers print through ESEGUI_STAMPA_DOCUMENTO.

#include <QString>
#include <functional>

// document code (TB_DOCUMENTI.CODICE), copies (not used: the document type decides), printer
// index (-1 the report's default, 0 or more that printer, the PDF printer included), mode ("S"
// prints at once, anything else shows the preview). True when the dispatcher ran.
using StampaDocumento = std::function<bool(int codice, int copie, int stampante, const QString &modo)>;

// Installs (or, with an empty function, removes) the dispatcher.
void INSTALLA_STAMPA_DOCUMENTO(StampaDocumento stampa);

// True when a dispatcher is installed.
bool STAMPA_DOCUMENTO_DISPONIBILE();

// Prints through the installed dispatcher; false, printing nothing, when there is none.
bool ESEGUI_STAMPA_DOCUMENTO(int codice, int copie, int stampante, const QString &modo);

// A supplier order printed as its list of titles (the order generation prints each order it
// saves): installed by the output subsystem, like the dispatcher. preview shows it on screen.
using StampaOrdineFornitore = std::function<void(int codice, bool anteprima)>;
void INSTALLA_STAMPA_ORDINE_FORNITORE(StampaOrdineFornitore stampa);
// False, printing nothing, when none is installed.
bool ESEGUI_STAMPA_ORDINE_FORNITORE(int codice, bool anteprima);
