#pragma once
// Copies of a document through the store: as a new document of the same date or as the same
// document one year later (the account documents), or whole (the header card).

namespace documenti
{

// The code of the new document, or 0 when nothing was copied (no such document, or no lines).
// The copy keeps the party, terms and price settings of the header and every line; a same-year copy
// is numbered "<number> :<code>", a next-year copy takes the type's next number and the date one
// year later (a 29 February gives 28 February).
int DUPLICA_DOCUMENTO(int codice, bool annoSuccessivo);

// The header card's copy: every header column but its state, and the lines' own columns (their
// notes, sale and excise figures stay behind). Returns the new code; 0 when there is no such
// document.
int copiaDocumento(int codice);

} // namespace documenti
