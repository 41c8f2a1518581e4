#pragma once
// Currency conversion by the exchange table TB_CAMBIO.

#include <QString>

// The amount in the currency verso by the exchange table TB_CAMBIO; unchanged (symbol untouched)
// for the same currency or da = 0; 0 with an empty symbol when the pair has no rate. simbolo
// receives the target currency's symbol.
double CONVERTI_VALUTA(int da, int verso, QString &simbolo, double importo);
