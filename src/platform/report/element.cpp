#include "platform/report/element.h"

#include <QPainter>

namespace report {

void Borders::Place(const QRectF &box, QVector<PaintOp> &ops) const
{
    if (!Any())
        return;
    ops.append([box, sides = *this](QPainter &p, const PaintContext &) {
        p.setPen(QPen(sides.Color, sides.Width, Qt::SolidLine, Qt::SquareCap));
        if (sides.Top)
            p.drawLine(box.topLeft(), box.topRight());
        if (sides.Bottom)
            p.drawLine(box.bottomLeft(), box.bottomRight());
        if (sides.Left)
            p.drawLine(box.topLeft(), box.bottomLeft());
        if (sides.Right)
            p.drawLine(box.topRight(), box.bottomRight());
    });
}

void Element::SetBounds(double left, double top, double width, double height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void Element::Place(const QPointF &origin, QVector<PaintOp> &ops)
{
    const QRectF box(origin.x() + Left, origin.y() + Top, Width, PrintHeight());
    placeContent(box, ops);
    Frame.Place(box, ops);
}

void Shape::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    ops.append([box, kind = Kind, pen = QPen(PenColor, PenWidth), brush = BrushColor](QPainter &p,
                                                                                      const PaintContext &) {
        p.setPen(pen);
        p.setBrush(brush.isValid() ? QBrush(brush) : QBrush());
        switch (kind) {
        case ShapeKind::Rectangle:
            p.drawRect(box);
            break;
        case ShapeKind::Ellipse:
            p.drawEllipse(box);
            break;
        case ShapeKind::HorizontalLine:
            p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
            break;
        case ShapeKind::VerticalLine:
            p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
            break;
        }
    });
}

} // namespace report
