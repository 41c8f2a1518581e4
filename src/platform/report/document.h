#pragma once
// A prepared report: its pages as lists of drawing steps in design units (1/96 inch, the
// units of the original layouts), painted on demand on a printer, a PDF or a preview image.

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;
class QPaintDevice;

namespace report
{

constexpr double UNITS_PER_INCH = 96.0;
constexpr double UNITS_PER_MM = UNITS_PER_INCH / 25.4;

// Millimetres in design units.
constexpr double mm(double millimetres)
{
    return millimetres * UNITS_PER_MM;
}

// Text is measured and drawn this many times larger on a painter scaled down by as much:
// fonts are sized in whole pixels, and at 96 dpi a whole pixel is up to 5 % of a small font.
constexpr double TEXT_SCALE = 16;

// What a drawing step knows of the page it is painted on.
struct PaintContext {
    int pageNumber = 1; // 1-based
    int pageCount = 1;
    double fontScale = 1; // design point sizes to the device (the painter is scaled)

    // The font to set on the scaled painter, itself scaled down by TEXT_SCALE, for a font
    // of the design.
    QFont deviceFont(const QFont &designFont) const;
    bool lastPage() const { return pageNumber == pageCount; }
};

using PaintOp = std::function<void(QPainter &, const PaintContext &)>;

// Told of each text a page paints: the page (1-based), the box the text was given (design
// units from the sheet's corner) and the text. Checks of a print-out read back from its PDF
// match each printed word to its box; none is set in the program.
using TextObserver = std::function<void(int page, const QRectF &box, const QString &text)>;
void setTextObserver(TextObserver observer);
// Tells the observer, when one is set.
void noteText(const PaintContext &context, const QRectF &box, const QString &text);

// A sheet of paper in design units, turned for the orientation.
QSizeF paperSize(const QPageSize &paper, QPageLayout::Orientation orientation);
// An A4 sheet in design units.
QSizeF a4Size(QPageLayout::Orientation orientation);

// A paper size in millimetres as given (a 43 x 25 mm label is 43 wide and 25 high).
QPageSize paperMillimetres(double width, double height);

// A font as it is measured and drawn: "Arial", "Arial Narrow", "Courier New" and "Times New
// Roman" resolve to the metric-compatible Liberation fonts when they are not installed,
// "Eurostile LT Std Ext Two" to DejaVu Sans,
// glyphs are unhinted (same widths on every device) and Latin text is not shaped, so that
// no ligature replaces the letters typed (a PDF's text extracts as written).
QFont printFont(const QFont &font);
// printFont TEXT_SCALE times larger: what text is measured with on measureDevice().
QFont layoutFont(const QFont &font);

// The device text is measured on while pages are laid out (96 dpi).
QPaintDevice *measureDevice();

class Document
{
  public:
    Document(const QPageSize &paper, QPageLayout::Orientation orientation, const QString &title);

    QString Title() const { return m_title; }
    // The paper in the report's orientation, without margins (the pages draw their own).
    QPageLayout PageLayout() const;
    QSizeF PageSize() const { return paperSize(m_paper, m_orientation); }

    int PageCount() const { return int(m_pages.size()); }
    QVector<PaintOp> &AddPage();

    // Paints one page (0-based) from the painter's origin at a resolution in dots per
    // inch (0: the device's own).
    void RenderPage(int index, QPainter &painter, double dpi = 0) const;
    // One page as an image at a zoom factor (1 = 96 dpi), for the preview.
    QImage PageImage(int index, double zoom) const;
    // Pages painted so far, on any device.
    int RenderCount() const { return m_renderCount; }

  private:
    QPageSize m_paper;
    QPageLayout::Orientation m_orientation;
    QString m_title;
    QVector<QVector<PaintOp>> m_pages;
    mutable int m_renderCount = 0;
};

} // namespace report
