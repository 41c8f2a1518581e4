#pragma once
// The values a document line can hold, checked before a line read from a file is stored: an
// electronic invoice carries at most 11 integer digits in prices and amounts and 12 in quantities,
// so a larger value (or one that is not a number at all) could never be invoiced.

#include <QString>

namespace documenti
{

// Why a price or an amount cannot stand in a document; empty when it can. Negative values are
// refused only where `negativo` is false.
QString motivoImporto(double valore, bool negativo = true);
// The same for a quantity.
QString motivoQuantita(double valore, bool negativo = true);
// The same for a discount percentage (never over 100 %).
QString motivoSconto(double valore, bool negativo = true);
// The same for a line's amount, price times quantity.
QString motivoImportoRiga(double prezzo, double quantita);

} // namespace documenti
