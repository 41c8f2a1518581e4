#pragma once
// What a band holds: the common part of every printed element, its frame, and shapes.

#include "platform/report/document.h"

#include <QColor>
#include <QRectF>

namespace report
{

// Lines drawn on the sides of a box (an element or a band).
struct Borders {
    bool Top = false;
    bool Bottom = false;
    bool Left = false;
    bool Right = false;
    double Width = 1; // design units
    QColor Color = Qt::black;

    void SetAll(bool on) { Top = Bottom = Left = Right = on; }
    bool Any() const { return Top || Bottom || Left || Right; }
    // Adds the lines around a box placed on the page.
    void Place(const QRectF &box, QVector<PaintOp> &ops) const;
};

class Element
{
  public:
    virtual ~Element() = default;

    // Position in the band and size, in design units; code may change them in events.
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    bool Enabled = true;       // disabled elements print nothing
    bool LastPageOnly = false; // prints only on the document's last page (its place is kept on every page)
    Borders Frame;

    void SetBounds(double left, double top, double width, double height);
    QRectF Rect() const { return QRectF(Left, Top, Width, Height); }

    // The height printed: more than Height when the content stretches the element.
    virtual double PrintHeight() const { return Height; }
    // Where a page may cut the printed element, from its top (after each line of stretching
    // text); none: the element is never cut.
    virtual QVector<double> Breaks() const { return {}; }
    // Adds the element's drawing for a band whose top-left corner is at origin.
    void Place(const QPointF &origin, QVector<PaintOp> &ops);
    // Adds the part of the element from `from` to `to` (from its top, at breaks) with that
    // part's top at `top` on the page.
    void PlacePart(double left, double top, double from, double to, QVector<PaintOp> &ops);

  protected:
    virtual void placeContent(const QRectF &box, QVector<PaintOp> &ops) = 0;
    // The part of an element that has breaks; `box` is the part's box on the page.
    virtual void placeContentPart(const QRectF &box, double from, double to, QVector<PaintOp> &ops);
};

// Makes the drawing steps from `first` on paint only on the document's last page.
void keepForLastPage(QVector<PaintOp> &ops, qsizetype first);

enum class ShapeKind { Rectangle, Ellipse, HorizontalLine, VerticalLine };

// Rectangles, ellipses and lines; lines run through the middle of the box.
class Shape : public Element
{
  public:
    ShapeKind Kind = ShapeKind::Rectangle;
    double PenWidth = 1;
    QColor PenColor = Qt::black;
    QColor BrushColor; // invalid: not filled

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;
};

} // namespace report
