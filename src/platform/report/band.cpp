/*
 * Bands own their elements and an optional child band, lay them out in band coordinates and turn
 * them into a page's paint steps. PrintHeight and CutBefore let the caller decide how much of a
 * band fits on a page. Place then adds the whole band at an origin, and PlacePart adds only the
 * slice between two cut points; both skip disabled elements and honour the band's LastPageOnly.
 * Group pairs a header band built at construction with a footer created on first use.
 */
#include "platform/report/band.h"

#include "platform/report/barcode_element.h"
#include "platform/report/picture.h"
#include "platform/report/text_elements.h"

#include <algorithm>
#include <cmath>

namespace report
{

Band::Band(BandType type, double height) : Height(height), m_type(type) {}

Band::~Band() = default;

// The returned reference stays valid while the band lives: the vector owns the element through a
// unique_ptr, so a reallocation moves the pointer but never the element.
template <class T> T &Band::add(double left, double top, double width, double height)
{
    auto element = std::make_unique<T>();
    element->SetBounds(left, top, width, height);
    T &ref = *element;
    m_elements.push_back(std::move(element));
    return ref;
}

Label &Band::AddLabel(double left, double top, double width, double height, const QString &caption)
{
    Label &label = add<Label>(left, top, width, height);
    label.Caption = caption;
    return label;
}

Expression &Band::AddExpression(double left, double top, double width, double height,
                                std::function<double()> value, const QString &mask)
{
    Expression &expression = add<Expression>(left, top, width, height);
    expression.Value = std::move(value);
    expression.Mask = mask;
    return expression;
}

SysData &Band::AddSysData(SysDataKind kind, double left, double top, double width, double height,
                          const QString &caption)
{
    SysData &data = add<SysData>(left, top, width, height);
    data.Kind = kind;
    data.Caption = caption;
    return data;
}

RichText &Band::AddRichText(double left, double top, double width, double height, const QString &text)
{
    RichText &rich = add<RichText>(left, top, width, height);
    rich.Text = text;
    return rich;
}

Shape &Band::AddShape(ShapeKind kind, double left, double top, double width, double height)
{
    Shape &shape = add<Shape>(left, top, width, height);
    shape.Kind = kind;
    return shape;
}

Picture &Band::AddPicture(double left, double top, double width, double height)
{
    return add<Picture>(left, top, width, height);
}

Barcode &Band::AddBarcode(barcode::Symbology symbology, double left, double top, double width, double height)
{
    Barcode &code = add<Barcode>(left, top, width, height);
    code.Symbology = symbology;
    return code;
}

// A child gets the default height of 20 design units, and ChildBand returns null until this is
// first called.
Band &Band::Child()
{
    if (!m_child)
        m_child = std::make_unique<Band>(BandType::Child);
    return *m_child;
}

// Only an element printing taller than its design height can lengthen the band, to that element's
// top plus its printed height. Height 20 with an element at Top 10 that stretches from 8 to 25
// gives 35, while an element merely placed below the band's height does not.
double Band::PrintHeight() const
{
    double height = Height;
    for (const auto &element : m_elements) {
        if (!element->Enabled)
            continue;
        const double printed = element->PrintHeight();
        if (printed > element->Height)
            height = std::max(height, element->Top + printed);
    }
    return height;
}

// Each enabled element offers its top, bottom and breaks as candidate cuts. A cut is clean when,
// for every element, it lies outside the element or within SLACK of one of its breaks, and best
// keeps the largest clean candidate up to the limit, whatever order the candidates come in. For
// example, an element at Top 5 that prints 50 high with breaks every 10 gives candidates 5, 55,
// 15, 25, 35 and 45; from 0 with room 33 the limit is 33.01, so 35 and above are skipped and the
// result is 25.
double Band::CutBefore(double from, double room) const
{
    constexpr double SLACK = 0.01;
    struct Span {
        double top, bottom;
        QVector<double> breaks; // band coordinates
    };
    QVector<Span> spans;
    QVector<double> candidates;
    for (const auto &element : m_elements) {
        if (!element->Enabled)
            continue;
        Span span{element->Top, element->Top + element->PrintHeight(), {}};
        for (double b : element->Breaks())
            span.breaks.append(element->Top + b);
        // The lower_bound below needs the breaks in ascending order.
        if (!std::is_sorted(span.breaks.begin(), span.breaks.end()))
            std::sort(span.breaks.begin(), span.breaks.end());
        candidates << span.top << span.bottom << span.breaks;
        spans.append(span);
    }
    const double limit = from + room + SLACK;
    double best = from;
    for (double cut : candidates) {
        if (cut <= best + SLACK || cut > limit)
            continue;
        const bool clean = std::all_of(spans.begin(), spans.end(), [cut](const Span &s) {
            if (cut <= s.top + SLACK || cut >= s.bottom - SLACK)
                return true;
            // The breaks run down the element: the first at or after cut - SLACK decides (a
            // search through every break, for every candidate, made a long text's pages grow
            // with the square of its lines).
            const auto b = std::lower_bound(s.breaks.begin(), s.breaks.end(), cut - SLACK);
            return b != s.breaks.end() && *b <= cut + SLACK;
        });
        if (clean)
            best = cut;
    }
    return best;
}

void Band::Place(const QPointF &origin, double width, double height, QVector<PaintOp> &ops)
{
    // Recording where this band's steps start lets LastPageOnly wrap only them, not steps added
    // earlier for other bands.
    const qsizetype first = ops.size();
    for (const auto &element : m_elements)
        if (element->Enabled)
            element->Place(origin, ops);
    Frame.Place(QRectF(origin, QSizeF(width, height)), ops);
    if (LastPageOnly)
        keepForLastPage(ops, first);
}

// origin is where band coordinate `from` lands on the page, so every element is shifted up by
// `from`.
void Band::PlacePart(const QPointF &origin, double width, double height, double from, double to,
                     QVector<PaintOp> &ops)
{
    constexpr double SLACK = 0.01;
    // On the last part, an element starting at or below `to` still counts as starting here, so
    // nothing at the band's foot is dropped.
    const bool last = to >= height - SLACK;
    const qsizetype first = ops.size();
    for (const auto &element : m_elements) {
        if (!element->Enabled)
            continue;
        const double top = element->Top;
        const double bottom = top + element->PrintHeight();
        const bool startsHere = top >= from - SLACK && (top < to - SLACK || last);
        // An element without breaks that starts in this part prints whole even past `to`. One that
        // started in an earlier part is skipped here, because it was already printed whole there.
        if (startsHere && (bottom <= to + SLACK || element->Breaks().isEmpty())) {
            element->Place(QPointF(origin.x(), origin.y() - from), ops); // whole, or never cut
        } else if (bottom > from + SLACK && top < to - SLACK && !element->Breaks().isEmpty()) {
            // The from and to given to the element are measured from its own top, and its part
            // lands at the page position that matches partFrom.
            const double partFrom = std::max(top, from);
            element->PlacePart(origin.x(), origin.y() + partFrom - from, partFrom - top,
                               std::min(bottom, to) - top, ops);
        }
    }
    Borders sides = Frame; // the cut edges get no line
    sides.Top = sides.Top && from <= SLACK;
    sides.Bottom = sides.Bottom && last;
    // The frame spans only this part, with its height clipped at the band's bottom.
    sides.Place(QRectF(origin, QSizeF(width, std::min(to, height) - from)), ops);
    if (LastPageOnly)
        keepForLastPage(ops, first);
}

Group::Group(std::function<QVariant()> expression)
    : Expression(std::move(expression)), m_header(BandType::GroupHeader)
{
}

Band &Group::Footer()
{
    if (!m_footer)
        m_footer = std::make_unique<Band>(BandType::GroupFooter);
    return *m_footer;
}

} // namespace report
