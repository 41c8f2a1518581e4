#include "output/einvoice_format.h"

#include "core/services/amounts.h"

#include <cmath>

namespace fatturapa
{

QString FORMATTA_NUMERO_PA(int decimali, double valore)
{
    if (decimali < 1 || decimali > 6)
        decimali = 2;
    double arrotondato = ARROTONDA_DECIMALI(decimali, valore);
    if (arrotondato == 0)
        arrotondato = 0; // no "-0.00"
    return QString::number(arrotondato, 'f', decimali);
}

QString numeroPA(double valore, int minimi, int massimi)
{
    massimi = std::clamp(massimi, 1, 8);
    minimi = std::clamp(minimi, 1, massimi);
    // Beyond 6 decimals ARROTONDA_DECIMALI keeps whole numbers: round through the text instead.
    double arrotondato = massimi <= 6
                             ? ARROTONDA_DECIMALI(massimi, valore)
                             : std::round(valore * std::pow(10.0, massimi)) / std::pow(10.0, massimi);
    if (arrotondato == 0)
        arrotondato = 0;
    QString testo = QString::number(arrotondato, 'f', massimi);
    const qsizetype punto = testo.indexOf(QLatin1Char('.'));
    while (testo.size() - punto - 1 > minimi && testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    return testo;
}

QString TRONCA_TESTO(const QString &testo, int n)
{
    return testo.size() > n ? testo.left(n) : testo;
}

QString TESTO_ERRORE_SDI(int codice)
{
    switch (codice) {
    case 422:
        return QStringLiteral(
            "Errore 00422:<ImponibileImporto> non calcolato secondo le regole definite nelle "
            "specifiche tecniche.");
    case 423:
        return QStringLiteral(
            "Errore 00423:Il valore del campo PrezzoTotale non risulta calcolato secondo le "
            "regole definite nelle specifiche tecniche.");
    default:
        return QString();
    }
}

QString testoPA(const QString &testo)
{
    QString risultato;
    risultato.reserve(testo.size());
    for (const QChar c : testo) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) {
            risultato += c;
        } else if (u >= 0xA0 && u <= 0xFF) {
            risultato += c;
        } else if (u < 0x20 || u == 0x7F) {
            risultato += QLatin1Char(' ');
        } else {
            switch (u) {
            case 0x20AC: // euro sign
                risultato += QStringLiteral("EUR");
                break;
            case 0x2018:
            case 0x2019:
            case 0x201A:
            case 0x201B:
            case 0x2032:
                risultato += QLatin1Char('\'');
                break;
            case 0x201C:
            case 0x201D:
            case 0x201E:
            case 0x201F:
            case 0x2033:
                risultato += QLatin1Char('"');
                break;
            case 0x2010:
            case 0x2011:
            case 0x2012:
            case 0x2013:
            case 0x2014:
            case 0x2015:
            case 0x2212:
                risultato += QLatin1Char('-');
                break;
            case 0x2026:
                risultato += QStringLiteral("...");
                break;
            default:
                // A character outside the two blocks; a surrogate pair gives one "?".
                if (!c.isLowSurrogate())
                    risultato += QLatin1Char('?');
            }
        }
    }
    return risultato;
}

QString floatToStr(double valore)
{
    QString testo = QString::number(valore, 'g', 15);
    if (testo.contains(QLatin1Char('e'))) {
        // FloatToStr writes plain digits up to 15 of them.
        testo = QString::number(valore, 'f', 15);
        while (testo.contains(QLatin1Char('.')) &&
               (testo.endsWith(QLatin1Char('0')) || testo.endsWith(QLatin1Char('.'))))
            testo.chop(1);
    }
    testo.replace(QLatin1Char('.'), QLatin1Char(','));
    return testo;
}

} // namespace fatturapa
