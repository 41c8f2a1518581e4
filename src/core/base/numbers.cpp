/*
 * Reads decimal and whole-number text written in Italian or plain style, and formats numbers
 * through display masks with Italian separators. leggiDecimale rewrites the text as a plain
 * C-locale number, using intereRaggruppate to accept thousands groups. The field readers wrap it
 * and throw ErroreConversione, naming the field through nomeDelCampo. On output, mostraDecimale
 * builds a mask for formattaConMaschera, which rounds through arrotonda15 and then pads, trims and
 * groups the digits.
 */
#include "core/base/numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cmath>

ErroreConversione::ErroreConversione(const QString &testo)
    : ErroreConversione(testo, QStringLiteral("'%1' non è un valore numerico valido").arg(testo))
{
}

ErroreConversione::ErroreConversione(const QString &testo, const QString &messaggio)
    : std::runtime_error(messaggio.toStdString()), m_testo(testo), m_messaggio(messaggio)
{
}

namespace
{

bool soloCifre(QStringView t)
{
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The digits of an integer part written with group separators ("1.234" or "1,234"): the first
// group 1 to 3 digits and not "0", the others exactly 3. Empty when it is not so.
QString intereRaggruppate(const QString &t)
{
    QString cifre;
    const QStringList gruppi = t.split(QRegularExpression(QStringLiteral("[.,]")));
    for (int i = 0; i < gruppi.size(); ++i) {
        const QString &g = gruppi.at(i);
        // An empty group, as in "1..000" or with a trailing separator, is refused here, because
        // soloCifre alone accepts empty text.
        if (!soloCifre(g) || g.isEmpty())
            return {};
        // "1.234.567" gives the groups 1, 234 and 567 and the digits "1234567"; "0.500" is refused
        // here because its first group is "0", so the caller can read it as a decimal.
        if (i == 0 ? (g.size() > 3 || g == QLatin1String("0")) : g.size() != 3)
            return {};
        cifre += g;
    }
    return cifre;
}

} // namespace

std::optional<double> leggiDecimale(const QString &testo)
{
    QString t = testo.trimmed();
    QString segno;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        segno = t.left(1);
        t.remove(0, 1);
    }
    QString intere;
    QString decimali;
    // "1.234,50" splits into "1.234", whose groups give 1234, and "50", so it reads as 1234.50.
    const qsizetype virgola = t.lastIndexOf(QLatin1Char(','));
    if (virgola >= 0) {
        const QString prima = t.left(virgola);
        decimali = t.mid(virgola + 1);
        if (!soloCifre(decimali))
            return std::nullopt;
        if (prima.contains(QLatin1Char('.')) || prima.contains(QLatin1Char(','))) {
            intere = intereRaggruppate(prima);
            if (intere.isEmpty())
                return std::nullopt;
        } else {
            if (!soloCifre(prima))
                return std::nullopt;
            intere = prima;
        }
    } else {
        const qsizetype punti = t.count(QLatin1Char('.'));
        if (punti == 0) {
            if (!soloCifre(t))
                return std::nullopt;
            intere = t;
        } else {
            const qsizetype punto = t.indexOf(QLatin1Char('.'));
            const QString prima = t.left(punto);
            const QString dopo = t.mid(punto + 1);
            // Grouping is tried first, so "1.500" is 1500, not 1.5; only when grouping fails does
            // a single dot act as the decimal point ("1.50" is 1.5).
            const QString raggruppate = intereRaggruppate(t);
            if (!raggruppate.isEmpty()) {
                intere = raggruppate;
            } else if (punti == 1 && soloCifre(prima) && soloCifre(dopo)) {
                intere = prima;
                decimali = dopo;
            } else {
                return std::nullopt;
            }
        }
    }
    // A lone sign, "," or "." leaves both parts empty and is refused; ",5" becomes "0.5".
    if (intere.isEmpty() && decimali.isEmpty())
        return std::nullopt;
    const QString numero = segno + (intere.isEmpty() ? QStringLiteral("0") : intere) +
                           (decimali.isEmpty() ? QString() : QLatin1Char('.') + decimali);
    bool ok = false;
    const double v = QLocale::c().toDouble(numero, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool testoNumerico(const QString &testo)
{
    return testo.trimmed().isEmpty() || leggiDecimale(testo).has_value();
}

QString nomeDelCampo(const QString &etichetta)
{
    QString nome = etichetta.trimmed();
    while (nome.endsWith(QLatin1Char(':')) || nome.endsWith(QLatin1Char(' ')))
        nome.chop(1);
    nome.remove(QLatin1Char('&'));
    return nome;
}

QString messaggioNumeroNonValido(const QString &campo)
{
    return QStringLiteral("Il valore del campo %1 non è valido: non è un numero.").arg(nomeDelCampo(campo));
}

std::optional<double> leggiCampoDecimale(const QString &testo, const QString &campo)
{
    if (testo.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> v = leggiDecimale(testo);
    if (!v)
        throw ErroreConversione(testo, messaggioNumeroNonValido(campo));
    return v;
}

double leggiCampoDecimale(const QString &testo, const QString &campo, double vuoto)
{
    return leggiCampoDecimale(testo, campo).value_or(vuoto);
}

std::optional<int> leggiCampoIntero(const QString &testo, const QString &campo)
{
    QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const bool segno = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'));
    // Only digits after one optional sign reach toInt, so "+", "12a" and "1,5" fail here; toInt
    // also clears ok for a value beyond the int range, which gives the same error.
    bool ok = !t.mid(segno ? 1 : 0).isEmpty() && soloCifre(QStringView(t).mid(segno ? 1 : 0));
    const int v = ok ? t.toInt(&ok, 10) : 0;
    if (!ok)
        throw ErroreConversione(testo,
                                QStringLiteral("Il valore del campo %1 non è valido: non è un numero intero.")
                                    .arg(nomeDelCampo(campo)));
    return v;
}

double entroLimiti(double valore, double minimo, double massimo, const QString &campo)
{
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(valore >= minimo && valore <= massimo))
        throw ErroreConversione(
            mostraDecimale(valore, 0, 6),
            QStringLiteral("Il valore del campo %1 non è valido: deve essere tra %2 e %3.")
                .arg(nomeDelCampo(campo), mostraDecimale(minimo, 0, 6, true),
                     mostraDecimale(massimo, 0, 6, true)));
    return valore;
}

double arrotonda15(double valore)
{
    // Written and read back without a string of Qt's (amounts of a long list pass here each).
    char testo[64];
    // Written in general form with 15 significant digits: 0.30000000000000004 becomes "0.3" and
    // reads back as 0.3. If writing fails, the value is returned unchanged.
    const std::to_chars_result scritto =
        std::to_chars(testo, testo + sizeof testo, valore, std::chars_format::general, 15);
    double letto = valore;
    if (scritto.ec == std::errc())
        std::from_chars(testo, scritto.ptr, letto);
    return letto;
}

QString formattaConMaschera(const QString &maschera, double valore)
{
    // Literal text before the first and after the last placeholder is kept as written.
    const int inizio = [&] {
        for (int i = 0; i < maschera.size(); ++i)
            if (QStringLiteral("#0,.").contains(maschera.at(i)))
                return i;
        return int(maschera.size());
    }();
    int fine = maschera.size();
    while (fine > inizio && !QStringLiteral("#0,.").contains(maschera.at(fine - 1)))
        --fine;
    const QString formato = maschera.mid(inizio, fine - inizio);
    const int punto = formato.indexOf(QLatin1Char('.'));
    const QString parteIntera = punto < 0 ? formato : formato.left(punto);
    const QString parteDecimale = punto < 0 ? QString() : formato.mid(punto + 1);

    const bool migliaia = parteIntera.contains(QLatin1Char(','));
    // Each "0" of the integer part forces one digit, and a "0" among the decimals raises the
    // minimum to its position: "#.0#" gives at least 1 and at most 2 decimals.
    const int cifreIntereMinime = int(parteIntera.count(QLatin1Char('0')));
    int decimaliMassimi = 0;
    int decimaliMinimi = 0;
    for (const QChar c : parteDecimale) {
        if (c == QLatin1Char('0'))
            decimaliMinimi = ++decimaliMassimi;
        else if (c == QLatin1Char('#'))
            ++decimaliMassimi;
    }

    // Rounded half away from zero on the value as written (2.675 is 2,68), as amounts expect.
    const double scala = std::pow(10.0, decimaliMassimi);
    const double scalato = std::abs(valore) * scala;
    QString cifre;
    // Below 1e15 the scaled value fits a qint64. A product such as 267.49999999999997 (2.675 ×
    // 100) reads back as 267.5 through arrotonda15 and rounds to 268. Larger values use fixed
    // formatting instead.
    if (scalato < 1e15)
        cifre = QString::number(qint64(std::round(arrotonda15(scalato))));
    else
        cifre = QString::number(std::abs(valore), 'f', decimaliMassimi).remove(QLatin1Char('.'));
    // Padding to decimaliMassimi + 1 digits keeps at least one integer digit: 0.05 with two
    // decimals gives "5", then "005", which splits into "0" and "05".
    cifre = cifre.rightJustified(decimaliMassimi + 1, QLatin1Char('0'));

    QString intere = cifre.left(cifre.size() - decimaliMassimi);
    QString decimali = cifre.right(decimaliMassimi);
    while (decimali.size() > decimaliMinimi && decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    while (intere.size() > 1 && intere.startsWith(QLatin1Char('0')))
        intere.remove(0, 1);
    // With no "0" in the integer part, a zero integer is dropped: "#.##" shows 0.5 as ",5".
    if (intere == QLatin1String("0") && cifreIntereMinime == 0)
        intere.clear();
    intere = intere.rightJustified(cifreIntereMinime, QLatin1Char('0'));
    if (migliaia)
        for (int i = int(intere.size()) - 3; i > 0; i -= 3)
            intere.insert(i, QLatin1Char('.'));

    QString testo = intere;
    if (!decimali.isEmpty())
        testo += QLatin1Char(',') + decimali;
    // The sign follows the rounded digits, so -0.001 with two decimals shows "0,00", not "-0,00".
    const bool zero = cifre.count(QLatin1Char('0')) == cifre.size();
    if (valore < 0 && !zero)
        testo.prepend(QLatin1Char('-'));
    return maschera.left(inizio) + testo + maschera.mid(fine);
}

QString mostraDecimale(double valore, int minimi, int massimi, bool migliaia)
{
    // minimi zeros then massimi − minimi hashes, so (2, 4, true) builds "#,##0.00##"; with massimi
    // 0 the mask has no decimal part.
    QString maschera = migliaia ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (massimi > 0)
        maschera += QLatin1Char('.') + QString(minimi, QLatin1Char('0')) +
                    QString(std::max(0, massimi - minimi), QLatin1Char('#'));
    return formattaConMaschera(maschera, valore);
}

QString mostraDecimale(double valore, int decimali, bool migliaia)
{
    return mostraDecimale(valore, decimali, decimali, migliaia);
}
