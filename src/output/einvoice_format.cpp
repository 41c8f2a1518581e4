/*
 * Formats numbers and texts for the electronic invoice file and checks its contact fields. Numbers
 * take one of two decimal roundings: ARROTONDA_DECIMALI followed by QString::number, or a text
 * rounding of the shortest decimal that reads back as the value. Texts go through converti. It
 * composes them, keeps Basic Latin and Latin-1, maps typographic signs, reduces other letters to a
 * base letter through letteraBase and turns the rest into "?". The message helpers reuse
 * converti's list of replaced characters and name each one through nomeCarattere. Apart from
 * static regular expressions the functions keep no state.
 */
#include "output/einvoice_format.h"

#include "core/services/amounts.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace fatturapa
{

QString FORMATTA_NUMERO_PA(int decimali, double valore)
{
    // Outside 1..6 the count falls back to 2, so decimali 0 writes two decimals, not none.
    if (decimali < 1 || decimali > 6)
        decimali = 2;
    double arrotondato = ARROTONDA_DECIMALI(decimali, valore);
    // A negative value that rounds to zero can come back as -0.0. Since -0.0 == 0 holds, assigning
    // a plain 0 clears the sign bit before number() writes the text.
    if (arrotondato == 0)
        arrotondato = 0; // no "-0.00"
    return QString::number(arrotondato, 'f', decimali);
}

namespace
{

// The shortest decimal text that reads back as the value, rounded in decimal to `decimali` places,
// halves away from zero; never "-0".
QString decimaleArrotondato(double valore, int decimali)
{
    // to_chars in fixed format with no precision writes the shortest digits that read back as the
    // value, with no exponent. The buffer has room for the longest such text; the largest double
    // alone has 309 integer digits.
    char buffer[400];
    const auto [fine, errore] =
        std::to_chars(buffer, buffer + sizeof buffer, valore, std::chars_format::fixed);
    // If to_chars fails, the value is rounded in binary by QString::number instead.
    if (errore != std::errc())
        return QString::number(valore, 'f', decimali);
    std::string testo(buffer, fine);
    // The sign is set aside so the rounding below works on the magnitude. That makes halves go
    // away from zero for negatives too.
    const bool negativo = !testo.empty() && testo.front() == '-';
    if (negativo)
        testo.erase(0, 1);
    const std::size_t punto = testo.find('.');
    std::string intera = punto == std::string::npos ? testo : testo.substr(0, punto);
    std::string cifre = punto == std::string::npos ? std::string() : testo.substr(punto + 1);
    // Only the first dropped digit decides. With 2 decimals, "0.125" has '5' there and rounds up
    // to "0.13". Likewise 2.675, whose shortest text is "2.675", gives "2.68", where binary
    // rounding would give "2.67".
    const bool suPerLaMeta = cifre.size() > std::size_t(decimali) && cifre[std::size_t(decimali)] >= '5';
    // Pads the decimals with zeros or drops the digits past decimali.
    cifre.resize(std::size_t(decimali), '0');
    if (suPerLaMeta) {
        // The carry runs over integer and decimal digits together. For "9.995" at 2 decimals,
        // "999" turns into "000" and a leading '1' is inserted, so intera becomes "10" and cifre
        // "00".
        std::string tutte = intera + cifre;
        std::size_t i = tutte.size();
        while (i > 0 && tutte[i - 1] == '9')
            tutte[--i] = '0';
        if (i == 0)
            tutte.insert(tutte.begin(), '1');
        else
            ++tutte[i - 1];
        intera = tutte.substr(0, tutte.size() - cifre.size());
        cifre = tutte.substr(tutte.size() - cifre.size());
    }
    // A result made only of zeros drops the sign: -0.001 at 2 decimals gives "0.00", not "-0.00".
    const bool zero = (intera + cifre).find_first_not_of('0') == std::string::npos;
    std::string risultato = (negativo && !zero ? "-" : "") + intera;
    if (decimali > 0)
        risultato += '.' + cifre;
    return QString::fromStdString(risultato);
}

} // namespace

QString numeroPA(double valore, int minimi, int massimi)
{
    // massimi is held to 1..8 and minimi to 1..massimi, so the text always has a decimal point for
    // the loop below to measure from.
    massimi = std::clamp(massimi, 1, 8);
    minimi = std::clamp(minimi, 1, massimi);
    QString testo = decimaleArrotondato(valore, massimi);
    const qsizetype punto = testo.indexOf(QLatin1Char('.'));
    // Zeros are chopped only while more than minimi decimals remain: numeroPA(1.5, 2, 4) gets
    // "1.5000" and stops at "1.50".
    while (testo.size() - punto - 1 > minimi && testo.endsWith(QLatin1Char('0')))
        testo.chop(1);
    return testo;
}

QString TRONCA_TESTO(const QString &testo, int n)
{
    // A negative n makes size() > n true, and left() with a negative count returns the whole text.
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

namespace
{

// The base letter of a letter outside Latin-1: the Latin-1 letter its canonical decomposition
// starts with when only marks follow (ő -> o, ệ -> e), else the letters Unicode does not decompose
// (stroke, bar, dotless i, the oe ligature); empty when it has none.
QString letteraBase(char32_t u)
{
    // These letters have no canonical decomposition, so the general path below would find no base
    // for them; they are mapped by hand first.
    switch (u) {
    case 0x0110: // Đ
        return QStringLiteral("D");
    case 0x0111:
        return QStringLiteral("d");
    case 0x0126: // Ħ
        return QStringLiteral("H");
    case 0x0127:
        return QStringLiteral("h");
    case 0x0131: // dotless i
        return QStringLiteral("i");
    case 0x0141: // Ł
        return QStringLiteral("L");
    case 0x0142:
        return QStringLiteral("l");
    case 0x0152: // Œ
        return QStringLiteral("OE");
    case 0x0153:
        return QStringLiteral("oe");
    case 0x0166: // Ŧ
        return QStringLiteral("T");
    case 0x0167:
        return QStringLiteral("t");
    default:
        break;
    }
    // Symbols, digits and other non-letters get no base, and converti writes them as "?".
    if (!QChar::isLetter(u))
        return QString();
    // This is the canonical decomposition of one code point: ő gives o followed by a combining
    // double acute.
    const QList<uint> parti = QString::fromUcs4(&u, 1).normalized(QString::NormalizationForm_D).toUcs4();
    // Some letters have no base here: one that does not decompose (a single part), or one whose
    // base lies beyond Latin-1 or is not a letter, as with an accented Greek or Cyrillic letter.
    if (parti.size() < 2 || parti.first() > 0xFF || !QChar::isLetter(parti.first()))
        return QString();
    // Every part after the base must be a combining mark; anything else leaves the letter without
    // a base.
    for (qsizetype i = 1; i < parti.size(); ++i)
        if (!QChar::isMark(parti.at(i)))
            return QString();
    // The base is at most 0xFF at this point, so a single UTF-16 unit holds it.
    return QString(QChar(char16_t(parti.first())));
}

// testoPA; primo gets the position of the first "?" put for a character, -1 when none; sostituiti,
// when given, each character put as "?" with its position.
QString converti(const QString &originale, qsizetype &primo,
                 QList<std::pair<qsizetype, char32_t>> *sostituiti = nullptr)
{
    // Composing first turns a base letter plus a combining accent into one Latin-1 letter where
    // one exists, such as "e" + U+0301 into "é". Without this step the lone mark would become "?".
    const QString testo = originale.normalized(QString::NormalizationForm_C);
    QString risultato;
    risultato.reserve(testo.size());
    // The positions in primo and sostituiti are indexes into the result, not the input, because
    // "EUR" and "..." make it longer. testoPA and caratteriSostituitiPA compare them with the cut
    // length of the result.
    primo = -1;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        const char16_t u = c.unicode();
        // Printable Basic Latin, and Latin-1 from U+00A0 up, pass through unchanged.
        if (u >= 0x20 && u < 0x7F) {
            risultato += c;
            continue;
        }
        if (u >= 0xA0 && u <= 0xFF) {
            risultato += c;
            continue;
        }
        // C0 controls, tab and newline included, and DEL become a blank. The C1 controls
        // U+0080..U+009F match none of these tests and no case below, so they end as "?".
        if (u < 0x20 || u == 0x7F) {
            risultato += QLatin1Char(' ');
            continue;
        }
        switch (u) {
        case 0x20AC: // euro sign
            risultato += QStringLiteral("EUR");
            continue;
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
            risultato += QLatin1Char('\'');
            continue;
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:
            risultato += QLatin1Char('"');
            continue;
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212:
            risultato += QLatin1Char('-');
            continue;
        case 0x2026:
            risultato += QStringLiteral("...");
            continue;
        default:
            break;
        }
        // A character outside the two blocks; a surrogate pair is one character.
        char32_t punto = u;
        // A valid surrogate pair is merged into one code point and i skips its low half, so an
        // emoji yields a single "?". A lone surrogate stays one unit and also becomes "?".
        if (c.isHighSurrogate() && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate())
            punto = QChar::surrogateToUcs4(c, testo.at(++i));
        const QString base = letteraBase(punto);
        if (!base.isEmpty()) {
            risultato += base;
        } else {
            // Only the first replacement sets primo.
            if (primo < 0)
                primo = risultato.size();
            if (sostituiti)
                sostituiti->append({risultato.size(), punto});
            risultato += QLatin1Char('?');
        }
    }
    return risultato;
}

// A character XML 1.0 holds, other than a control character.
bool xmlAmmette(char32_t c)
{
    // Tab, line feed and carriage return are refused here along with the other C0 controls, even
    // though XML allows them. Surrogates and the noncharacters U+FFFE and U+FFFF are refused too.
    return c >= 0x20 && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

} // namespace

QString testoPA(const QString &testo)
{
    qsizetype primo = -1;
    return converti(testo, primo);
}

QString testoPA(const QString &testo, qsizetype n, bool &sostituito)
{
    qsizetype primo = -1;
    QString risultato = converti(testo, primo);
    // A negative n keeps the whole text. The cut counts UTF-16 units of the converted text, in
    // which each character is a single unit.
    if (n >= 0 && risultato.size() > n)
        risultato.truncate(n);
    // sostituito is true only when the first "?" survives the cut. For example, "abc✓" with n 3
    // converts to "abc?" and is cut to "abc"; primo is 3, which is not below 3, so the result is
    // false.
    sostituito = primo >= 0 && primo < risultato.size();
    return risultato;
}

QString identificativoPA(const QString &testo)
{
    // The text is only composed and trimmed; caratteriNonAmmessiPA reports whatever the field
    // still cannot hold.
    return testo.normalized(QString::NormalizationForm_C).trimmed();
}

namespace
{

// A character as a message names it: itself and its code ("\"–\" (U+2013)"), or its code alone
// when it cannot be seen (a control, a combining mark, a blank or format character).
QString nomeCarattere(char32_t c)
{
    // The code is in hex, zero-padded to at least four digits and upper-cased: 0xE9 gives "U+00E9"
    // and 0x1F600 gives "U+1F600".
    const QString codice = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    const QChar::Category categoria = QChar::category(c);
    const bool invisibile = categoria == QChar::Other_Format || categoria == QChar::Separator_Space ||
                            categoria == QChar::Separator_Line || categoria == QChar::Separator_Paragraph;
    // The character itself is shown in quotes only when it can be seen. It must be allowed by XML,
    // not a C1 control, not a mark and not a format or separator character. A no-break space
    // therefore shows as "U+00A0" alone.
    return xmlAmmette(c) && !(c >= 0x7F && c <= 0x9F) && !QChar::isMark(c) && !invisibile
               ? QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&c, 1), codice)
               : codice;
}

} // namespace

QString caratteriNonAmmessiPA(const QString &identificativo)
{
    QList<char32_t> visti;
    QStringList elenco;
    // Every code point outside printable ASCII is reported, including Latin-1 letters such as "é"
    // and controls such as tab. Each is reported once, in first-seen order.
    for (const char32_t c : QStringView(identificativo).toUcs4()) {
        if ((c >= 0x20 && c < 0x7F) || visti.contains(c))
            continue;
        visti << c;
        elenco << nomeCarattere(c);
    }
    return elenco.join(QStringLiteral(", "));
}

QString caratteriSostituitiPA(const QString &testo, qsizetype n)
{
    qsizetype primo = -1;
    QList<std::pair<qsizetype, char32_t>> sostituiti;
    // converti runs again only to collect the replaced characters with their positions in the
    // result; its text is discarded.
    converti(testo, primo, &sostituiti);
    QList<char32_t> visti;
    QStringList elenco;
    for (const auto &[posizione, c] : std::as_const(sostituiti)) {
        // Replacements at or past n fall in the part testoPA(testo, n) cuts away, so they are not
        // named; a negative n keeps them all. Each character is named once.
        if ((n >= 0 && posizione >= n) || visti.contains(c))
            continue;
        visti << c;
        elenco << nomeCarattere(c);
    }
    return elenco.join(QStringLiteral(", "));
}

QString testoLiberoPA(const QString &testo, qsizetype n, bool &tagliato)
{
    // This works on code points, so a character outside the BMP counts once toward n and is never
    // split between its surrogates.
    const QList<uint> punti = testo.normalized(QString::NormalizationForm_C).toUcs4();
    tagliato = n >= 0 && punti.size() > n;
    QString risultato;
    for (qsizetype i = 0; i < punti.size() && !(n >= 0 && i >= n); ++i) {
        const char32_t c = punti.at(i);
        // Each refused code point becomes one blank, so the text keeps its length: "a\tb" gives "a
        // b".
        if (xmlAmmette(c))
            risultato += QString::fromUcs4(&c, 1);
        else
            risultato += QLatin1Char(' ');
    }
    return risultato;
}

bool telefonoPA(const QString &testo)
{
    // Length and range are checked on the converted text, so "€" counts as three characters. For
    // example, "+39 06 1234 5678" has 16 characters and fails.
    const QString t = testoPA(testo);
    return t.size() >= 5 && t.size() <= 12 &&
           std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x7F; });
}

QString emailContattiPA(const QString &testo)
{
    return identificativoPA(testo);
}

bool emailPA(const QString &testo)
{
    static const QRegularExpression forma(QStringLiteral("^.+@.+[.]+.+$"));
    const QString t = emailContattiPA(testo);
    const QList<uint> punti = t.toUcs4();
    return punti.size() >= 7 && punti.size() <= 256 &&
           std::all_of(punti.cbegin(), punti.cend(), [](uint c) { return xmlAmmette(c); }) &&
           forma.match(t).hasMatch();
}

bool pecPA(const QString &testo)
{
    // The schema's pattern: a dot-atom, "@", a dot-atom or a bracketed address.
    static const QRegularExpression forma(
        QStringLiteral("^[!#-'*+/-9=?A-Z^-~-]+(\\.[!#-'*+/-9=?A-Z^-~-]+)*@"
                       "([!#-'*+/-9=?A-Z^-~-]+(\\.[!#-'*+/-9=?A-Z^-~-]+)*|\\[[ -Z^-~]*\\])$"));
    // The text is only trimmed, not composed. The pattern admits ASCII alone, so any accented or
    // other non-ASCII character fails, and the 256 limit counts UTF-16 units.
    const QString t = testo.trimmed();
    return t.size() <= 256 && forma.match(t).hasMatch();
}

QString floatToStr(double valore)
{
    // 'g' keeps up to 15 significant digits but switches to an exponent for large or small values,
    // which the branch below rewrites as plain digits.
    QString testo = QString::number(valore, 'g', 15);
    if (testo.contains(QLatin1Char('e'))) {
        // FloatToStr writes plain digits up to 15 of them.
        testo = QString::number(valore, 'f', 15);
        // Trailing zeros, and then a bare point, are chopped. For example, 1e-5 gives
        // "0.000010000000000" and ends as "0.00001", while 1e20 keeps its 21 integer digits.
        while (testo.contains(QLatin1Char('.')) &&
               (testo.endsWith(QLatin1Char('0')) || testo.endsWith(QLatin1Char('.'))))
            testo.chop(1);
    }
    // The decimal mark becomes a comma: 0.5 gives "0,5".
    testo.replace(QLatin1Char('.'), QLatin1Char(','));
    return testo;
}

} // namespace fatturapa
