/*
 * Encodes the text into bars and digit positions in the encoder's own units, scales them to fill
 * the element's box, and adds one paint step that draws the bars and then the digits. A failed or
 * empty encoding adds nothing and logs the symbology and text, unless the text is empty.
 */
#include "platform/report/barcode_element.h"

#include "platform/report/log.h"
#include "platform/report/text_elements.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace report
{

void Barcode::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    const std::optional<barcode::Shape> shape = barcode::encode(Symbology, Text, ShowDigits);
    if (!shape || shape->size.isEmpty()) {
        if (!Text.isEmpty())
            writeLog(QStringLiteral("Codice a barre %1 non valido, non stampato: \"%2\"")
                         .arg(Symbology == barcode::Symbology::Ean8 ? QStringLiteral("EAN-8")
                                                                    : QStringLiteral("EAN-13"),
                              Text));
        return;
    }
    const double sx = box.width() / shape->size.width();
    // The digits under the bars keep their descent inside the box too.
    QFont unit = defaultFont();
    unit.setPointSizeF(72); // one inch: a pixel size of UNITS_PER_INCH
    // At 72 points the font is one inch high, so the measured descent divided by TEXT_SCALE and
    // UNITS_PER_INCH is the descent per unit of font size; multiplied by a digit's fontSize, it
    // gives that digit's descent in encoder units.
    const double descent =
        QFontMetricsF(layoutFont(unit), measureDevice()).descent() / TEXT_SCALE / UNITS_PER_INCH;
    double height = shape->size.height();
    // The height to fit grows to the lowest digit's descent, so sy shrinks the drawing enough to
    // keep the digits inside the box.
    for (const barcode::Digits &d : shape->digits)
        height = std::max(height, d.baseline.y() + d.fontSize * descent);
    const double sy = box.height() / height;

    QVector<QRectF> bars;
    bars.reserve(shape->bars.size());
    for (const QRectF &bar : shape->bars)
        bars.append(QRectF(box.left() + bar.left() * sx, box.top() + bar.top() * sy, bar.width() * sx,
                           bar.height() * sy));

    struct Placed {
        QString text;
        QPointF baseline;
        QFont font;
    };
    QVector<Placed> digits;
    for (const barcode::Digits &d : shape->digits) {
        QFont font = defaultFont();
        // fontSize times sy is in design units of 1/96 inch, so multiplying by 72/96 gives points:
        // fontSize 10 with sy 2 is 20 units, or 15 points.
        font.setPointSizeF(d.fontSize * sy * 72.0 / UNITS_PER_INCH);
        const QFontMetricsF metrics(layoutFont(font), measureDevice());
        const double wanted = d.width * sx; // the digits fit in the width zint gives them
        double width = metrics.horizontalAdvance(d.text) / TEXT_SCALE;
        if (width > wanted && width > 0) {
            // When the digits are too wide, the point size shrinks in the ratio of the wanted
            // width to the measured one.
            font.setPointSizeF(font.pointSizeF() * wanted / width);
            width = wanted;
        }
        double x = box.left() + d.baseline.x() * sx;
        if (d.alignment & Qt::AlignHCenter)
            x -= width / 2;
        else if (d.alignment & Qt::AlignRight)
            x -= width;
        digits.append({d.text, QPointF(x, box.top() + d.baseline.y() * sy), font});
    }

    // Bars are drawn without antialiasing so their edges stay sharp. The digits are drawn on a
    // painter scaled down by TEXT_SCALE, using the enlarged device font.
    ops.append([box, bars, digits, color = Color](QPainter &p, const PaintContext &context) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF &bar : bars)
            p.drawRect(bar);
        p.setPen(color);
        p.scale(1 / TEXT_SCALE, 1 / TEXT_SCALE);
        for (const Placed &d : digits) {
            noteText(context, box, d.text);
            p.setFont(context.deviceFont(d.font));
            p.drawText(d.baseline * TEXT_SCALE, d.text);
        }
    });
}

} // namespace report
