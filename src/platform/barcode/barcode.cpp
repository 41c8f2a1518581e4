#include "platform/barcode/barcode.h"

#include <memory>
#include <zint.h>

namespace barcode
{
namespace
{

// The EAN check digit of the digits before it.
QChar checkDigit(QStringView digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i].digitValue();
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// The digits without check digit, or empty when the input is not a valid code.
// zint reads other lengths as other symbols (add-ons, zero-padded EAN-13): only the
// symbol's own lengths pass.
QString payload(Symbology symbology, const QString &digits)
{
    const qsizetype length = symbology == Symbology::Ean13 ? 12 : 7;
    if (digits.size() != length && digits.size() != length + 1)
        return QString();
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    const QString data = digits.left(length);
    if (digits.size() == length + 1 && digits.back() != checkDigit(data))
        return QString();
    return data;
}

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

Qt::Alignment alignmentOf(int halign)
{
    switch (halign) {
    case 1:
        return Qt::AlignLeft;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter;
    }
}

} // namespace

std::optional<Shape> encode(Symbology symbology, const QString &digits, bool withDigits)
{
    const QString data = payload(symbology, digits);
    if (data.isEmpty())
        return std::nullopt;

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_EANX;
    symbol->show_hrt = withDigits ? 1 : 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray bytes = data.toLatin1();
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(),
                                          reinterpret_cast<const unsigned char *>(bytes.constData()),
                                          int(bytes.size()), 0) >= ZINT_ERROR ||
        !symbol->vector)
        return std::nullopt;

    Shape shape;
    shape.size = QSizeF(symbol->vector->width, symbol->vector->height);
    shape.encoded = QString::fromLatin1(reinterpret_cast<const char *>(symbol->text));
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        shape.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_string *s = symbol->vector->strings; s; s = s->next) {
        Digits text;
        text.text = QString::fromLatin1(reinterpret_cast<const char *>(s->text), s->length);
        text.baseline = QPointF(s->x, s->y);
        text.width = s->width;
        text.fontSize = s->fsize;
        text.alignment = alignmentOf(s->halign);
        shape.digits.append(text);
    }
    return shape;
}

} // namespace barcode
