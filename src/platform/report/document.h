#pragma once
// A prepared report: its pages as lists of drawing steps in design units (1/96 inch, the
// units of the original layouts), painted on demand on a printer, a PDF or a preview image.

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;
class QPaintDevice;

namespace report {

constexpr double UNITS_PER_INCH = 96.0;
constexpr double UNITS_PER_MM = UNITS_PER_INCH / 25.4;

// Millimetres in design units.
constexpr double mm(double millimetres)
{
    return millimetres * UNITS_PER_MM;
}

// What a drawing step knows of the page it is painted on.
struct PaintContext {
    int pageNumber = 1; // 1-based
    int pageCount = 1;
    double fontScale = 1; // design point sizes to the device (the painter is scaled)

    // The font to set on the scaled painter for a font of the design.
    QFont deviceFont(const QFont &designFont) const;
};

using PaintOp = std::function<void(QPainter &, const PaintContext &)>;

// An A4 sheet in design units.
QSizeF a4Size(QPageLayout::Orientation orientation);

// The device text is measured on while pages are laid out (96 dpi).
QPaintDevice *measureDevice();

class Document
{
public:
    Document(QPageLayout::Orientation orientation, const QString &title);

    QString Title() const { return m_title; }
    // A4 in the report's orientation, without margins (the pages draw their own).
    QPageLayout PageLayout() const;
    QSizeF PageSize() const { return a4Size(m_orientation); }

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
    QPageLayout::Orientation m_orientation;
    QString m_title;
    QVector<QVector<PaintOp>> m_pages;
    mutable int m_renderCount = 0;
};

} // namespace report
