#pragma once
// A picture on a band (company logo, book photo). A missing, unreadable or oversized file
// leaves the element empty: it prints nothing and stops nothing. Pictures go to the page
// at no more than PRINT_DPI, whatever the file holds, and upright as the camera says.

#include "platform/report/element.h"

#include <QImage>

namespace report
{

class Picture : public Element
{
  public:
    static constexpr double PRINT_DPI = 300;

    bool Stretch = false;      // fill the box; otherwise one pixel a design unit, clipped to the box
    bool Center = false;       // without Stretch: centred in the box
    bool Proportional = false; // with Stretch: as large as the box allows keeping its proportions
                               // (a logo), centred across and at the top of the box

    // Loads a JPEG (libjpeg) or another picture format; false, and no picture, when the
    // file is missing, cannot be read or has more than jpeg::MAX_PIXELS pixels. A JPEG
    // for a stretched box is decoded no larger than that box needs.
    bool LoadFromFile(const QString &fileName);
    void SetImage(const QImage &image) { m_image = image; }
    void Clear() { m_image = QImage(); }
    bool HasPicture() const { return !m_image.isNull(); }
    QSize ImageSize() const { return m_image.size(); }

    // Where the picture prints inside a box at the box's origin.
    QRectF Target(const QRectF &box) const;

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;

  private:
    QImage m_image;
    QImage m_printed; // m_image as last drawn, reduced to PRINT_DPI
    QSize m_printedSize;
    qint64 m_printedKey = 0;
};

} // namespace report
