#pragma once
// EAN-13 and EAN-8 bar codes encoded with zint, as shapes to draw at any size.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <optional>

namespace barcode
{

enum class Symbology { Ean13, Ean8 };

// One group of the human-readable digits under the bars.
struct Digits {
    QString text;
    QPointF baseline; // anchor point on the text's baseline
    double width = 0; // width the digits should take
    double fontSize = 0;
    Qt::Alignment alignment = Qt::AlignHCenter; // of the text about the anchor
};

// The symbol in its own units (quiet zones included); bars are filled rectangles.
struct Shape {
    QSizeF size;
    QVector<QRectF> bars;
    QVector<Digits> digits;
    QString encoded; // the full number, check digit included
};

// Encodes digits: EAN-13 takes 12 digits (the check digit is added) or 13 with a right
// check digit; EAN-8 takes 7 or 8. Anything else gives no shape.
std::optional<Shape> encode(Symbology symbology, const QString &digits, bool withDigits = true);

} // namespace barcode
