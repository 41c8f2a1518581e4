#pragma once
// The electronic invoice's reader: everything the file needs from the archive, read once into
// plain values (einvoice_values.h). It writes nothing.

#include "output/einvoice_values.h"
#include "platform/db/database.h"

namespace fatturapa
{

// The values of the document's file; documento 0 in the result when the document does not exist.
// Throws NaturaNonValida for a stored generic nature; database errors reach the caller.
DatiFatturaPA LEGGI_DATI_FATTURA_PA(db::Database &db, int documento);

} // namespace fatturapa
