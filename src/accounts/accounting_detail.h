#pragma once
// The accounting detail of a card (TB_CONTABILITA_DETTAGLIO): a supplier's card in one row with its
// totals and cost centre, a customer's card in one row per VAT code of its document's summary.

#include "core/records/records_documents.h"

namespace contabilita
{

// The accounting detail rows of a card, written once (a supplier's row takes the card's cost centre
// again); always 1.
int GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(const SCH_SCHEDARIO &scheda);

} // namespace contabilita
