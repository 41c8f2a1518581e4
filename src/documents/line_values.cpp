/*
 * Validates numbers bound for a document line, returning the reason a value is refused or an empty
 * string.
 */
#include "documents/line_values.h"

#include <cmath>

namespace documenti
{

namespace
{

constexpr double kLimiteImporto = 1e11;
constexpr double kLimiteQuantita = 1e12;

// Checks run in order: not finite, then negative when not allowed, then magnitude, so NaN always
// reports "non è un numero".
QString motivo(double valore, double limite, int cifre, bool negativo)
{
    if (!std::isfinite(valore))
        return QStringLiteral("non è un numero");
    if (!negativo && valore < 0)
        return QStringLiteral("non può essere negativo");
    // A limit of 1e11 admits up to 11 integer digits: 99999999999.99 passes and 100000000000 is
    // refused.
    if (std::fabs(valore) >= limite)
        return QStringLiteral("al massimo %1 cifre intere").arg(cifre);
    return QString();
}

} // namespace

QString motivoImporto(double valore, bool negativo)
{
    return motivo(valore, kLimiteImporto, 11, negativo);
}

QString motivoQuantita(double valore, bool negativo)
{
    return motivo(valore, kLimiteQuantita, 12, negativo);
}

QString motivoSconto(double valore, bool negativo)
{
    if (!std::isfinite(valore))
        return QStringLiteral("non è un numero");
    if (!negativo && valore < 0)
        return QStringLiteral("non può essere negativo");
    // The range is -100 to 100 inclusive, and the lower bound applies only when negatives are
    // allowed.
    if (valore > 100)
        return QStringLiteral("al massimo 100 %");
    if (valore < -100)
        return QStringLiteral("almeno -100 %");
    return QString();
}

QString motivoImportoRiga(double prezzo, double quantita)
{
    // Example: price 1000000 times quantity 100000 is 1e11 and is refused even though both values
    // pass on their own.
    const double importo = prezzo * quantita;
    if (std::isfinite(importo) && std::fabs(importo) >= kLimiteImporto)
        return QStringLiteral("l'importo della riga supera le 11 cifre intere");
    return QString();
}

} // namespace documenti
