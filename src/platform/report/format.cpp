/*
 * Turns numbers, dates and other field values into the text printed on reports. formatNumber
 * splits a mask into up to three sections at semicolons outside quotes and parses the chosen one
 * into a Section: literal prefix and suffix, grouping, minimum integer digits, and minimum and
 * maximum decimals. applySection builds the text from digits made by decimalDigits, which rounds
 * in decimal on a 15-significant-digit string rather than on the binary value. formatValue picks
 * formatNumber, formatDate or plain text by the variant's type. The helpers keep no state between
 * calls.
 */
#include "platform/report/format.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace report
{
namespace
{

// One parsed mask section. integerZeros counts the '0's before the point, minDecimals the '0's
// after it, and maxDecimals the '0's and '#'s after it. When hasDigits is false, only the prefix
// prints.
struct Section {
    QString prefix;
    QString suffix;
    bool hasDigits = false;
    int integerZeros = 0; // integer digits always shown
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits at ';' outside quotes.
QStringList splitSections(const QString &mask)
{
    // Starts with one empty section, so a mask without ';' gives one section and "a;" gives two,
    // the second empty. Quote characters stay in the section text so parseSection can find the
    // quoted runs again.
    QStringList sections(QString{});
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

// Text outside the digits: quotes removed, everything else as it stands.
QString literalText(QStringView text)
{
    QString out;
    for (const QChar c : text)
        if (c != QLatin1Char('"') && c != QLatin1Char('\''))
            out.append(c);
    return out;
}

Section parseSection(const QString &text)
{
    Section s;
    // Placeholders inside quotes are literal text: find the digit part outside them.
    qsizetype first = -1, last = -1;
    QChar quote;
    // A placeholder counts only outside quotes. For "'#'0.00" the first placeholder is the '0', so
    // the quoted '#' becomes the prefix "#".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section with no placeholder is all literal text. For example, a zero section "-" prints
    // just "-".
    if (first < 0) {
        s.prefix = literalText(text);
        return s;
    }
    s.hasDigits = true;
    s.prefix = literalText(QStringView(text).left(first));
    s.suffix = literalText(QStringView(text).mid(last + 1));
    bool afterPoint = false;
    // Reads only the span from the first to the last placeholder. For "#,##0.0#" this gives
    // grouping, integerZeros 1, minDecimals 1 and maxDecimals 2. A '#' before the point adds
    // nothing.
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                s.grouping = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++s.minDecimals;
                ++s.maxDecimals;
            } else {
                ++s.integerZeros;
            }
        } else if (c == QLatin1Char('#') && afterPoint) {
            ++s.maxDecimals;
        }
    }
    return s;
}

// Adds one to a string of decimal digits.
QString increment(QString digits)
{
    // Carries from right to left: "199" becomes "200", while "99" runs out of digits and becomes
    // "100".
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return digits;
}

// The value's integer and fraction digits, rounded to `decimals`. The value is first
// taken to 15 significant digits so that binary noise (2.675 stored as 2.67499...)
// does not decide the rounding.
void decimalDigits(double value, int decimals, QString &integer, QString &fraction)
{
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde±x
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    const QString mantissa = e.left(ePos).remove(QLatin1Char('.'));
    // The point falls pointAt digits into the mantissa. For 2.675: mantissa "267500000000000",
    // pointAt 1, so integer "2" and fraction "67500000000000". For 0.0042, pointAt is -2, so the
    // fraction starts with two zeros.
    const int pointAt = e.mid(ePos + 1).toInt() + 1;
    if (pointAt <= 0) {
        integer = QStringLiteral("0");
        fraction = QString(-pointAt, QLatin1Char('0')) + mantissa;
    } else if (pointAt >= mantissa.size()) {
        integer = mantissa + QString(pointAt - mantissa.size(), QLatin1Char('0'));
        fraction.clear();
    } else {
        integer = mantissa.left(pointAt);
        fraction = mantissa.mid(pointAt);
    }
    // Rounds half up on the first dropped digit of a value callers pass as non-negative. With 2
    // decimals, "2" and "675…" become "268", split back as integer "2" and fraction "68". For
    // 9.996, "999" becomes "1000", giving integer "10" and fraction "00".
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (roundUp) {
        QString all = increment(integer + fraction);
        integer = all.left(all.size() - decimals);
        fraction = all.right(decimals);
    }
}

QString applySection(double absValue, const Section &s, bool negative)
{
    if (!s.hasDigits)
        return s.prefix;
    QString integer, fraction;
    decimalDigits(absValue, s.maxDecimals, integer, fraction);
    // Trailing zeros are dropped down to the mask's minimum, so 1.50 under "0.0#" prints "1,5".
    while (fraction.size() > s.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Leading zeros are stripped, then put back up to integerZeros. So 0.5 prints "0,5" under
    // "0.0" but ",5" under "#.#".
    qsizetype lead = 0;
    while (lead < integer.size() && integer[lead] == QLatin1Char('0'))
        ++lead;
    integer = integer.mid(lead);
    // Decided on the rounded digits before padding. A negative value that rounds to nothing, such
    // as -0.004 under "0.00", therefore prints "0,00" without a minus.
    const bool zero = integer.isEmpty() && std::all_of(fraction.cbegin(), fraction.cend(),
                                                       [](QChar c) { return c == QLatin1Char('0'); });
    if (integer.size() < s.integerZeros)
        integer = integer.rightJustified(s.integerZeros, QLatin1Char('0'));
    // Inserts a point every three digits from the right: "1234567" gets one at 4, then at 1,
    // giving "1.234.567".
    if (s.grouping)
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, QLatin1Char('.'));
    QString out = s.prefix + integer;
    if (!fraction.isEmpty())
        out += QLatin1Char(',') + fraction;
    out += s.suffix;
    // The minus goes before the prefix, not after it.
    return negative && !zero ? QLatin1Char('-') + out : out;
}

} // namespace

QString formatNumber(double value, const QString &mask)
{
    // NaN and the infinities print nothing.
    if (!std::isfinite(value))
        return QString();
    if (mask.isEmpty())
        return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    const QStringList sections = splitSections(mask);
    // The zero section applies only when it is present and not empty. The negative section gets
    // the magnitude with no minus added, so its own text carries any sign, such as parentheses.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return applySection(0, parseSection(sections[2]), false);
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return applySection(-value, parseSection(sections[1]), false);
    return applySection(std::abs(value), parseSection(sections[0]), value < 0);
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatValue(const QVariant &value, const QString &mask)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Without a mask, integers print all their digits as text instead of going through a
        // double.
        return mask.isEmpty() ? value.toString() : formatNumber(value.toDouble(), mask);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), mask);
    case QMetaType::QDate:
        return formatDate(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as no time, so date-times of whole days print as dates only.
        if (dt.time() == QTime(0, 0))
            return formatDate(dt.date());
        return formatDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

} // namespace report
