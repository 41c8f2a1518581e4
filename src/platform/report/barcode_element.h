#pragma once
// An EAN-13 or EAN-8 bar code on a band, drawn to fill its box. A code that is not valid
// for the symbology prints nothing but the element's frame, and writes a log line naming it.

#include "platform/barcode/barcode.h"
#include "platform/report/element.h"

namespace report
{

class Barcode : public Element
{
  public:
    barcode::Symbology Symbology = barcode::Symbology::Ean13;
    QString Text;           // the digits, with or without the check digit
    bool ShowDigits = true; // the human-readable digits under the bars
    QColor Color = Qt::black;

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;
};

} // namespace report
