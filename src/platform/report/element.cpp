/*
 * Turns an element's content and frame into paint steps, either for a whole band or for the slice
 * of it that falls on one page, and draws shapes. Place and PlacePart both record where their
 * steps begin, so that LastPageOnly wraps just those steps with keepForLastPage. Subclasses supply
 * placeContent and, when they have breaks, placeContentPart.
 */
#include "platform/report/element.h"

#include <QPainter>

namespace report
{

void Borders::Place(const QRectF &box, QVector<PaintOp> &ops) const
{
    if (!Any())
        return;
    ops.append([box, sides = *this](QPainter &p, const PaintContext &) {
        // Square caps make the lines of adjacent sides meet at the corners.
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

void keepForLastPage(QVector<PaintOp> &ops, qsizetype first)
{
    for (qsizetype i = first; i < ops.size(); ++i)
        ops[i] = [op = std::move(ops[i])](QPainter &p, const PaintContext &context) {
            if (context.lastPage())
                op(p, context);
        };
}

void Element::Place(const QPointF &origin, QVector<PaintOp> &ops)
{
    const qsizetype first = ops.size();
    // The box uses the printed height, so stretched content and its frame get their full height.
    const QRectF box(origin.x() + Left, origin.y() + Top, Width, PrintHeight());
    placeContent(box, ops);
    Frame.Place(box, ops);
    if (LastPageOnly)
        keepForLastPage(ops, first);
}

void Element::PlacePart(double left, double top, double from, double to, QVector<PaintOp> &ops)
{
    const qsizetype first = ops.size();
    // `top` is already a page coordinate for the part, and the box is only as high as the part.
    const QRectF box(left + Left, top, Width, to - from);
    placeContentPart(box, from, to, ops);
    Borders sides = Frame; // the cut edges get no line
    sides.Top = sides.Top && from <= 0;
    sides.Bottom = sides.Bottom && to >= PrintHeight();
    sides.Place(box, ops);
    if (LastPageOnly)
        keepForLastPage(ops, first);
}

void Element::placeContentPart(const QRectF &box, double from, double, QVector<PaintOp> &ops)
{
    // Content that cannot be split is drawn once, in full, on the first part, and later parts get
    // only their frame.
    if (from <= 0)
        placeContent(QRectF(box.topLeft(), QSizeF(Width, PrintHeight())), ops);
}

void Shape::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    ops.append([box, kind = Kind, pen = QPen(PenColor, PenWidth), brush = BrushColor](QPainter &p,
                                                                                      const PaintContext &) {
        p.setPen(pen);
        // An invalid brush colour leaves the shape unfilled.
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
