#include "platform/db/jet_format.h"

#include <cmath>
#include <vector>

namespace db::jet
{

namespace
{

enum class Part {
    Literal,
    Day,
    Day2,
    Month,
    Month2,
    Year2,
    Year4,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2
};

struct MaskPart {
    Part part;
    QString text; // literal text
};

std::vector<MaskPart> parseDateMask(const QString &mask)
{
    std::vector<MaskPart> parts;
    bool afterHour = false; // Jet reads "m" right after an hour as minutes
    for (int i = 0; i < mask.size();) {
        const QChar c = mask[i].toLower();
        int j = i + 1;
        while (j < mask.size() && mask[j].toLower() == c)
            ++j;
        const int len = j - i;
        Part p = Part::Literal;
        if (len <= 2 && c == u'd')
            p = len == 1 ? Part::Day : Part::Day2;
        else if (len <= 2 && c == u'm')
            p = afterHour ? (len == 1 ? Part::Minute : Part::Minute2)
                          : (len == 1 ? Part::Month : Part::Month2);
        else if (c == u'y' && (len == 2 || len == 4))
            p = len == 2 ? Part::Year2 : Part::Year4;
        else if (len <= 2 && c == u'h')
            p = len == 1 ? Part::Hour : Part::Hour2;
        else if (len <= 2 && c == u'n')
            p = len == 1 ? Part::Minute : Part::Minute2;
        else if (len <= 2 && c == u's')
            p = len == 1 ? Part::Second : Part::Second2;
        if (p == Part::Literal && !parts.empty() && parts.back().part == Part::Literal)
            parts.back().text += mask.mid(i, len);
        else
            parts.push_back({p, p == Part::Literal ? mask.mid(i, len) : QString()});
        if (p != Part::Literal)
            afterHour = p == Part::Hour || p == Part::Hour2;
        i = j;
    }
    return parts;
}

// Digits of round(value * 10^decimals), halves away from zero, read from the value's
// 15 significant digits as Jet does (2.675 rounds to 2.68).
QString roundedDigits(double value, int decimals)
{
    if (value == 0)
        return QStringLiteral("0");
    const QString e = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const QString mantissa = e.left(1) + e.mid(2, 14);
    const int keep = e.mid(e.indexOf(u'e') + 1).toInt() + 1 + decimals;
    if (keep < 0)
        return QStringLiteral("0");
    if (keep >= mantissa.size())
        return mantissa + QString(keep - mantissa.size(), u'0');
    QString digits = mantissa.left(keep);
    if (mantissa[keep] >= u'5') {
        int i = digits.size() - 1;
        for (; i >= 0 && digits[i] == u'9'; --i)
            digits[i] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

} // namespace

bool isDateMask(const QString &mask)
{
    for (const MaskPart &p : parseDateMask(mask))
        if (p.part != Part::Literal)
            return true;
    return false;
}

QString formatDate(const QDateTime &value, const QString &mask)
{
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (const MaskPart &p : parseDateMask(mask)) {
        switch (p.part) {
        case Part::Literal:
            out += p.text;
            break;
        case Part::Day:
            out += QString::number(d.day());
            break;
        case Part::Day2:
            out += two(d.day());
            break;
        case Part::Month:
            out += QString::number(d.month());
            break;
        case Part::Month2:
            out += two(d.month());
            break;
        case Part::Year2:
            out += two(d.year() % 100);
            break;
        case Part::Year4:
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            break;
        case Part::Hour:
            out += QString::number(t.hour());
            break;
        case Part::Hour2:
            out += two(t.hour());
            break;
        case Part::Minute:
            out += QString::number(t.minute());
            break;
        case Part::Minute2:
            out += two(t.minute());
            break;
        case Part::Second:
            out += QString::number(t.second());
            break;
        case Part::Second2:
            out += two(t.second());
            break;
        }
    }
    return out;
}

QString dateMaskToMariaDB(const QString &mask)
{
    static const char *const codes[] = {"",   "%e", "%d", "%c", "%m", "%y", "%Y",
                                        "%k", "%H", "%i", "%i", "%s", "%S"};
    QString out;
    for (const MaskPart &p : parseDateMask(mask))
        out += p.part == Part::Literal ? QString(p.text).replace(u'%', QStringLiteral("%%"))
                                       : QString::fromLatin1(codes[int(p.part)]);
    return out;
}

bool parseNumberMask(const QString &mask, NumberMask &out)
{
    out = NumberMask();
    const QString section = mask.section(u';', 0, 0); // the positive section
    const auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#'; };
    int first = 0, last = section.size() - 1;
    while (first < section.size() && !isPlaceholder(section[first]) && section[first] != u'.')
        ++first;
    while (last >= first && !isPlaceholder(section[last]))
        --last;
    if (last < first || isDateMask(section))
        return false;
    out.prefix = section.left(first);
    out.suffix = section.mid(last + 1);
    for (int i = first; i <= last; ++i) {
        const QChar c = section[i];
        if (c == u'.') {
            if (out.point)
                return false;
            out.point = true;
        } else if (c == u',') {
            out.grouping = out.grouping || !out.point;
        } else if (!isPlaceholder(c)) {
            return false;
        } else if (out.point) {
            ++out.maxDecimals;
            if (c == u'0')
                out.minDecimals = out.maxDecimals;
        } else if (c == u'0') {
            ++out.intZeros;
        }
    }
    return true;
}

QString formatNumber(double value, const NumberMask &mask)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const QString digits = roundedDigits(std::fabs(value), mask.maxDecimals);
    QString intPart = digits.left(std::max(0, int(digits.size()) - mask.maxDecimals));
    QString frac = digits.right(std::min(int(digits.size()), mask.maxDecimals));
    frac = QString(mask.maxDecimals - frac.size(), u'0') + frac;
    while (frac.size() > mask.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    const bool zero = digits.count(u'0') == digits.size();
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.size() < mask.intZeros)
        intPart = QString(mask.intZeros - intPart.size(), u'0') + intPart;
    if (mask.grouping)
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u'.');
    QString out = intPart;
    if (mask.point)
        out += u',' + frac;
    return mask.prefix + (value < 0 && !zero ? QStringLiteral("-") : QString()) + out + mask.suffix;
}

QString numberMaskToMariaDB(const QString &expr, const NumberMask &mask)
{
    if (!mask.prefix.isEmpty() || !mask.suffix.isEmpty() || mask.minDecimals != mask.maxDecimals)
        return QString();
    // FORMAT with a German locale writes Jet's Italian separators: "." thousands, "," decimals;
    // through DECIMAL it rounds halves away from zero, as Jet, where a DOUBLE would go to even.
    QString out =
        QStringLiteral("FORMAT(CAST(%1 AS DECIMAL(38,10)),%2,'de_DE')").arg(expr).arg(mask.maxDecimals);
    if (!mask.grouping)
        out = QStringLiteral("REPLACE(%1,'.','')").arg(out);
    if (mask.intZeros > 1) { // leading zeros; LPAD alone would cut a longer number
        const int width = mask.intZeros + (mask.maxDecimals > 0 ? mask.maxDecimals + 1 : 0);
        out = QStringLiteral("LPAD(%1,GREATEST(%2,CHAR_LENGTH(%1)),'0')").arg(out).arg(width);
    }
    return out;
}

QVariant jetVal(const QString &text)
{
    QString s;
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c;
    int i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const int digitsStart = i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    bool whole = true;
    int digits = i - digitsStart;
    if (i < s.size() && s[i] == u'.') {
        whole = false;
        const int j = ++i;
        while (i < s.size() && s[i].isDigit())
            ++i;
        digits += i - j;
    }
    if (digits == 0)
        return QVariant(qlonglong(0));
    if (i + 1 < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        int j = i + 1;
        if (s[j] == u'+' || s[j] == u'-')
            ++j;
        if (j < s.size() && s[j].isDigit()) {
            while (j < s.size() && s[j].isDigit())
                ++j;
            whole = false;
            i = j;
        }
    }
    QString number = s.left(i);
    number.replace(u'd', u'e').replace(u'D', u'e');
    if (whole) {
        bool ok = false;
        const qlonglong v = number.toLongLong(&ok);
        if (ok)
            return QVariant(v);
    }
    return QVariant(number.toDouble());
}

} // namespace db::jet
