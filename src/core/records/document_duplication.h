#pragma once
// Copy of a document, header and lines, as a new document of the same date or as the same
// document one year later.

// The code of the new document, or 0 when nothing was copied (no such document, or no lines).
// A next-year copy of a 29 February is dated 28 February.
int DUPLICA_DOCUMENTO(int codice, bool annoSuccessivo);
