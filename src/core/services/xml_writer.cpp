/*
 * Writes XML as Windows-1252 bytes through a TXMLWriter whose subclass supplies WriteBytes;
 * TXMLStreamWriter sends them to a QIODevice and throws XMLError when a write fails. All output
 * goes through put or NewLine, which either append to m_buffer in buffered mode or pass the bytes
 * straight to WriteBytes; buffered bytes reach the device only on Flush. WriteTag keeps m_indent
 * so start and end tags begin lines indented two spaces per level, and the typed element writers
 * format numbers with a decimal comma and dates day first before writing escaped text.
 */
#include "core/services/xml.h"

#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QFileDevice>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int SignificantDigits = 7;

// Fixed notation with at most 7 significant digits and the given decimals, halves rounded
// away from zero, decimal comma: 12.5 -> "12,50000", 123456.78 -> "123456,80000".
QString floatText(float value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    decimals = std::clamp(decimals, 0, 18);

    // 18 significant digits of the exact value, then the decimal exponent (digits before the point).
    char buf[40];
    // "%.17e" gives one digit, a point, 17 digits and the exponent: 12.5 gives
    // "1.25000000000000000e+01", so digits is "125000000000000000" and exponent becomes 2, the
    // count of digits before the point.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(double(value)));
    QByteArray digits(buf, 1);
    digits.append(buf + 2, 17);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;

    // Keeps no more than 7 significant digits nor more than the requested decimals; for 12.5 with
    // 5 decimals keep is min(7, 2 + 5) = 7.
    const int keep = std::min(SignificantDigits, exponent + decimals);
    if (value == 0 || keep < 0) {
        digits.clear();
    } else {
        // digits[keep] is inside the 18 digits because keep is at most 7; for 123456.78 the float
        // holds 123456.78125, the eighth digit "8" rounds "1234567" up to "1234568".
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // Carry out of every digit: 0.6 with no decimals has keep 0 and rounds up from an
                // empty string to "1" with exponent 1, giving "1", while 0.4 gives "0".
                digits.prepend('1');
                ++exponent;
            }
        }
    }
    if (digits.isEmpty())
        exponent = 1; // zero: "0,00000", without sign

    // Digits past the kept ones, and before the first, are zeros.
    auto digitAt = [&](int i) { return QLatin1Char(i >= 0 && i < digits.size() ? digits[i] : '0'); };
    QString text;
    if (!digits.isEmpty() && value < 0)
        text += QLatin1Char('-');
    // Values below 1 get a leading zero: 0.05 with 2 decimals has exponent -1 and digits "5",
    // giving "0,05".
    if (exponent <= 0)
        text += QLatin1Char('0');
    for (int i = 0; i < exponent; ++i)
        text += digitAt(i);
    if (decimals > 0)
        text += QLatin1Char(',');
    for (int i = 0; i < decimals; ++i)
        text += digitAt(exponent + i);
    return text;
}

// Fixed notation of the double, the given decimals, decimal comma; no sign on a zero.
QString doubleText(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    decimals = std::clamp(decimals, 0, 18);
    // Rounding is left to QString::number; a negative value that rounds to all zeros, such as
    // -0.001 with 2 decimals giving "-0.00", loses its sign below.
    QString text = QString::number(value, 'f', decimals);
    static const QRegularExpression negativeZero(QStringLiteral("^-[0.]+$"));
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// An invalid value and midnight of 30/12/1899 both count as no date, so WriteDateTimeElement
// writes nothing for them.
bool isZeroDateTime(const QDateTime &value)
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return !value.isValid() || value == zero;
}

QString dateTimeText(const QDateTime &value)
{
    QString text = value.date().toString(QStringLiteral("dd/MM/yyyy"));
    const QTime t = value.time();
    // The time is added only when it is not midnight; milliseconds are never written.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += t.toString(QStringLiteral(" hh:mm:ss"));
    return text;
}

} // namespace

void TXMLWriter::Flush()
{
    // In unbuffered mode everything has already been written, so there is nothing to do.
    if (!m_buffered)
        return;
    WriteBytes(m_buffer);
    m_buffer.clear();
}

// Drops buffered bytes without writing them and returns indentation to the left margin.
void TXMLWriter::Reset()
{
    m_buffer.clear();
    m_indent = 0;
}

// No escaping is applied, so the text must already be valid XML.
void TXMLWriter::WriteRaw(const QString &text)
{
    put(codepage::toWindows1252(text));
}

void TXMLWriter::put(const QByteArray &bytes)
{
    if (m_buffered)
        m_buffer.append(bytes);
    else
        WriteBytes(bytes);
}

void TXMLWriter::WriteProlog()
{
    // No line end follows; the first NewLine supplies it.
    put("<?xml version=\"1.0\" standalone=\"yes\"?>");
}

void TXMLWriter::NewLine()
{
    // CR LF then two spaces per level, with a negative indent written as no blanks.
    const qsizetype blanks = 2 * std::max(m_indent, 0);
    if (m_buffered) {
        m_buffer.append("\r\n").append(blanks, ' ');
        return;
    }
    QByteArray line;
    line.reserve(2 + blanks);
    WriteBytes(line.append("\r\n").append(blanks, ' '));
}

void TXMLWriter::WriteText(const QString &text)
{
    // Converted to Windows-1252 before escaping, so a byte above 127 becomes a reference to its
    // byte value: "€" is written "&#128;", which the reader turns back into the same byte and then
    // into "€".
    const QByteArray bytes = codepage::toWindows1252(text);
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (const char c : bytes)
        appendEscaped(out, static_cast<unsigned char>(c));
    put(out);
}

void TXMLWriter::WriteUnicodeText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    // Escapes whole code points instead, so "€" is written "&#8364;".
    for (const char32_t c : QStringView(text).toUcs4())
        appendEscaped(out, c);
    put(out);
}

void TXMLWriter::appendEscaped(QByteArray &out, char32_t c)
{
    switch (c) {
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '\'':
        out += "&apos;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '&':
        out += "&amp;";
        break;
    default:
        // Bytes below 128 other than the five escaped characters, control bytes included, are
        // written as they are.
        if (c >= 128)
            out.append("&#").append(QByteArray::number(uint(c))).append(';');
        else
            out += char(c);
    }
}

// TagStart opens a line and indents what follows, TagEnd unindents before its line, TagEndSameLine
// closes on the same line as the content; with leaveOpen the closing bracket is omitted so the
// caller can append more before it.
void TXMLWriter::WriteTag(const QString &name, int kind, bool leaveOpen)
{
    switch (kind) {
    case TagStart:
        NewLine();
        ++m_indent;
        break;
    case TagEnd:
        --m_indent;
        NewLine();
        break;
    case TagEmpty:
        NewLine();
        break;
    case TagEndSameLine:
        --m_indent;
        break;
    default:
        break;
    }
    QByteArray tag;
    tag.reserve(name.size() + 3);
    tag.append((kind == TagEnd || kind == TagEndSameLine) ? "</" : "<").append(codepage::toWindows1252(name));
    if (!leaveOpen)
        tag.append(kind == TagEmpty ? "/>" : ">");
    put(tag);
}

void TXMLWriter::WriteElement(const QString &name, const QString &text)
{
    // Empty text writes no element at all; a zero integer still appears because "0" is not empty.
    if (text.isEmpty())
        return;
    // Start then same-line end keeps the indent balanced: at indent 1, "<b>" opens a line with 2
    // blanks, the text follows, and "</b>" returns the indent to 1.
    WriteTag(name, TagStart);
    WriteText(text);
    WriteTag(name, TagEndSameLine);
}

void TXMLWriter::WriteUnicodeElement(const QString &name, const QString &text)
{
    if (text.isEmpty())
        return;
    WriteTag(name, TagStart);
    WriteUnicodeText(text);
    WriteTag(name, TagEndSameLine);
}

void TXMLWriter::WriteIntegerElement(const QString &name, int value)
{
    WriteElement(name, QString::number(value));
}

void TXMLWriter::WriteDateTimeElement(const QString &name, const QDateTime &value)
{
    if (!isZeroDateTime(value))
        WriteElement(name, dateTimeText(value));
}

void TXMLWriter::WriteFloatElement(const QString &name, int decimals, float value)
{
    WriteElement(name, floatText(value, decimals));
}

void TXMLWriter::WriteFloatElement(const QString &name, int decimals, double value)
{
    WriteElement(name, doubleText(value, decimals));
}

TXMLStreamWriter::TXMLStreamWriter(QIODevice *stream, bool buffered, bool ownsStream)
    : TXMLWriter(buffered), m_stream(stream), m_ownsStream(ownsStream)
{
}

TXMLStreamWriter::~TXMLStreamWriter()
{
    // The stream is deleted only when ownership was handed over at construction.
    if (m_ownsStream)
        delete m_stream;
}

void TXMLStreamWriter::WriteBytes(const QByteArray &bytes)
{
    // A null stream or a short write counts as failure.
    bool written = m_stream && m_stream->write(bytes) == bytes.size();
    // A file keeps its own buffer: push it out so that a full disk is reported here.
    if (written)
        if (auto *file = qobject_cast<QFileDevice *>(m_stream))
            written = file->flush();
    if (!written) {
        // errno is captured at once, before building the message can change it; EIO stands in when
        // it is zero.
        const int errore = errno;
        throw XMLError(m_stream
                           ? QStringLiteral("scrittura non riuscita: ") + files::reason(errore ? errore : EIO)
                           : QStringLiteral("Nessun flusso su cui scrivere"));
    }
}
