#include "platform/report/picture.h"

#include "platform/jpeg/jpeg.h"

#include <QImageReader>
#include <QPainter>

namespace report {

bool Picture::LoadFromFile(const QString &fileName)
{
    m_image = QImage();
    if (fileName.isEmpty())
        return false;
    QImageReader reader(fileName);
    if (reader.format() != "jpeg")
        m_image = reader.read();       // other formats (a BMP logo) through Qt
    else if (jpeg::readSize(fileName)) // the size first: a broken header stops here
        m_image = jpeg::decode(fileName);
    return HasPicture();
}

void Picture::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    if (m_image.isNull())
        return;
    QRectF target = box;
    if (!Stretch) {
        target.setSize(m_image.size());
        if (Center)
            target.moveCenter(box.center());
    }
    ops.append([box, target, image = m_image](QPainter &p, const PaintContext &) {
        p.setClipRect(box, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    });
}

} // namespace report
