#pragma once
// Opening the accounting card of a document from the windows of the documents, which sit below
// the accounts subsystem: the accounts subsystem installs the opener at start.

#include <functional>

// Shows the card of the document modally; false when the document has no card.
using ApriSchedaContabile = std::function<bool(int documento)>;

// Installs (or, with an empty function, removes) the opener.
void INSTALLA_APRI_SCHEDA_CONTABILE(ApriSchedaContabile apri);
// Opens the card of the document; false when no opener is installed or the document has none.
bool APRI_SCHEDA_CONTABILE_DEL_DOCUMENTO(int documento);
