#pragma once
// A picture on a band (company logo, book photo). A missing or unreadable file leaves the
// element empty: it prints nothing and stops nothing.

#include "platform/report/element.h"

#include <QImage>

namespace report {

class Picture : public Element
{
public:
    bool Stretch = false; // fill the box; otherwise one pixel a design unit, clipped to the box
    bool Center = false;  // without Stretch: centred in the box

    // Loads a JPEG (libjpeg) or another picture format; false, and no picture, when the
    // file is missing or cannot be read.
    bool LoadFromFile(const QString &fileName);
    void SetImage(const QImage &image) { m_image = image; }
    void Clear() { m_image = QImage(); }
    bool HasPicture() const { return !m_image.isNull(); }
    QSize ImageSize() const { return m_image.size(); }

protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;

private:
    QImage m_image;
};

} // namespace report
