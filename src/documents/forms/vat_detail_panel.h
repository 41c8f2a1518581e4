#pragma once
// The VAT detail panel of a document: one caption/value pair per VAT code of its summary.

#include "core/records/records_documents.h"
#include "core/services/amounts.h"

class QWidget;

namespace documenti
{

// Fills the panel with the document's VAT summary (taxable with the code's description, VAT),
// sized to its rows and hidden when there are none; hands back the summary and the last line
// computed.
void MOSTRA_DETTAGLIO_IVA_DOCUMENTO(int documento, QWidget *pannello, RECORD_CALCOLO_RIGA &riga,
                                    INSIEME_IVA &insieme);

} // namespace documenti
