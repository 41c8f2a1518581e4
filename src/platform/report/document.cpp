/*
 * Holds the font, measuring and paper helpers the report layer shares, and the Document that
 * stores each page as a list of paint steps and replays them. Layout measures text with layoutFont
 * on measureDevice, and at paint time PaintContext::deviceFont gives the same font scaled for the
 * target device, so widths measured during layout hold when drawn. RenderPage scales the painter
 * from design units to the device and then runs the page's steps in order.
 */
#include "platform/report/document.h"

#include <QPageSize>
#include <QPainter>

namespace report
{

QFont printFont(const QFont &designFont)
{
    // The substitutions are registered once, on the first call, before any font is built.
    static const bool substitutes = [] {
        const char *pairs[][2] = {{"Arial", "Liberation Sans"},
                                  {"Arial Narrow", "Liberation Sans Narrow"},
                                  {"Courier New", "Liberation Mono"},
                                  {"Times New Roman", "Liberation Serif"}};
        for (const auto &pair : pairs)
            QFont::insertSubstitution(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        // A wide letterhead face: DejaVu Sans is the widest installed TrueType sans, and
        // TrueType faces are embedded in a PDF as text.
        QFont::insertSubstitutions(QStringLiteral("Eurostile LT Std Ext Two"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    Q_UNUSED(substitutes);
    QFont font(designFont);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

namespace
{
// Whichever size the design font sets is scaled, points taking precedence over pixels, and a font
// with neither keeps printFont's size. A 12-pixel font scaled by TEXT_SCALE becomes 192 pixels.
QFont scaled(const QFont &designFont, double factor)
{
    QFont font = printFont(designFont);
    if (designFont.pointSizeF() > 0)
        font.setPointSizeF(designFont.pointSizeF() * factor);
    else if (designFont.pixelSize() > 0)
        font.setPixelSize(qRound(designFont.pixelSize() * factor));
    return font;
}
} // namespace

QFont layoutFont(const QFont &designFont)
{
    return scaled(designFont, TEXT_SCALE);
}

namespace
{
// There is one observer for the whole program: setTextObserver replaces it, and an empty function
// turns it off.
TextObserver &textObserver()
{
    static TextObserver observer;
    return observer;
}
} // namespace

void setTextObserver(TextObserver observer)
{
    textObserver() = std::move(observer);
}

void noteText(const PaintContext &context, const QRectF &box, const QString &text)
{
    // Empty texts are never reported.
    if (textObserver() && !text.isEmpty())
        textObserver()(context.pageNumber, box, text);
}

QFont PaintContext::deviceFont(const QFont &designFont) const
{
    return scaled(designFont, fontScale * TEXT_SCALE);
}

QSizeF paperSize(const QPageSize &paper, QPageLayout::Orientation orientation)
{
    const QSizeF size = paper.size(QPageSize::Millimeter) * UNITS_PER_MM;
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QSizeF a4Size(QPageLayout::Orientation orientation)
{
    return paperSize(QPageSize(QPageSize::A4), orientation);
}

QPageSize paperMillimetres(double width, double height)
{
    // ExactMatch keeps the given size instead of snapping it to a nearby standard size.
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QPaintDevice *measureDevice()
{
    // A one-pixel image at 96 dpi makes font metrics come out in design units, multiplied by
    // TEXT_SCALE for layout fonts.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(UNITS_PER_INCH / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// An invalid page size falls back to A4.
Document::Document(const QPageSize &paper, QPageLayout::Orientation orientation, const QString &title)
    : m_paper(paper.isValid() ? paper : QPageSize(QPageSize::A4)), m_orientation(orientation), m_title(title)
{
}

QPageLayout Document::PageLayout() const
{
    return QPageLayout(m_paper, m_orientation, QMarginsF());
}

QVector<PaintOp> &Document::AddPage()
{
    m_pages.append(QVector<PaintOp>());
    return m_pages.last();
}

void Document::RenderPage(int index, QPainter &painter, double dpi) const
{
    // An index out of range paints nothing and is not counted.
    if (index < 0 || index >= m_pages.size())
        return;
    const QPaintDevice *device = painter.device();
    PaintContext context;
    context.pageNumber = index + 1;
    context.pageCount = PageCount();
    // Fonts are sized by the device's own resolution and then scaled with the painter.
    context.fontScale = UNITS_PER_INCH / device->logicalDpiY();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // With dpi 0 the painter maps design units to the device's logical dpi. On a 600 dpi printer
    // it scales by 6.25 and fontScale is 0.16, so a 10-point design font is set at 25.6 points
    // and, on a step's painter also scaled by 1/16, prints at 10 points.
    if (dpi > 0)
        painter.scale(dpi / UNITS_PER_INCH, dpi / UNITS_PER_INCH);
    else
        painter.scale(device->logicalDpiX() / UNITS_PER_INCH, device->logicalDpiY() / UNITS_PER_INCH);
    for (const PaintOp &op : m_pages[index]) {
        // Each step gets its own save and restore, so a pen, brush or scale set by one step never
        // reaches the next.
        painter.save();
        op(painter, context);
        painter.restore();
    }
    painter.restore();
    ++m_renderCount;
}

QImage Document::PageImage(int index, double zoom) const
{
    // A4 portrait is about 793.7 by 1122.5 design units, so zoom 1 gives a 794 by 1123 image.
    const QSize size = (PageSize() * zoom).toSize();
    QImage image(size, QImage::Format_RGB32);
    // The image reports 96 times zoom dpi, and rendering at that dpi scales the painter by exactly
    // zoom.
    const int dotsPerMeter = qRound(UNITS_PER_INCH * zoom / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(index, painter, UNITS_PER_INCH * zoom);
    return image;
}

} // namespace report
