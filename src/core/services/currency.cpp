#include "core/services/currency.h"

#include "core/base/conversions.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"

#include <cmath>

namespace
{

// r cut to the given decimals; towards the lira-euro currency 1 half a unit of the last kept
// decimal is added first, which rounds half up.
double taglia(double r, int decimali, bool arrotonda)
{
    const double scala = std::pow(10.0, decimali);
    if (arrotonda)
        r += 0.5 / scala;
    return TRONCA_DECIMALI(r * scala) / scala;
}

} // namespace

double CONVERTI_VALUTA(int da, int verso, QString &simbolo, double importo)
{
    if (da == verso || da == 0)
        return importo;
    simbolo.clear();
    QueryTempo q(ARCHIVIO_DATI);
    q->SQL << QStringLiteral(
                  "SELECT TB_CAMBIO.*, TB_MONETE_2.SIMBOLO AS SIMBOLO_2, TB_MONETE_1.SIMBOLO AS SIMBOLO_1 ")
           << QStringLiteral("FROM TB_CAMBIO, TB_MONETE AS TB_MONETE_2 , TB_MONETE AS TB_MONETE_1 ")
           << QStringLiteral(
                  "WHERE VALUTA_2 = :DA AND VALUTA_1 = :VERSO AND "
                  "TB_MONETE_2.CODICE = TB_CAMBIO.VALUTA_2 AND TB_MONETE_1.CODICE = TB_CAMBIO.VALUTA_1 ");
    q->SetParam(QStringLiteral("DA"), da);
    q->SetParam(QStringLiteral("VERSO"), verso);
    OPEN_SQL(*q);
    if (q->IsEmpty())
        return 0;
    const double cambio = q->FieldByName(QStringLiteral("VALORE_2")).AsFloat();
    const QString simboloVerso = q->FieldByName(QStringLiteral("SIMBOLO_1")).AsString();
    if (importo == 0) {
        simbolo = simboloVerso;
        return 0;
    }
    // A rate of 0 is no rate: nothing to divide by.
    if (cambio == 0)
        return 0;
    simbolo = simboloVerso;
    double r = std::abs(importo) / cambio;
    const bool versoUno = verso == 1;
    if (importo > 99)
        r = taglia(r, 2, versoUno);
    else if (importo > 9)
        r = taglia(r, 4, versoUno);
    else
        r = taglia(r, 5, versoUno);
    return importo < 0 ? -r : r;
}
