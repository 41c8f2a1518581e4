#include "platform/report/picture.h"

#include "platform/files/safe_files.h"
#include "platform/jpeg/jpeg.h"
#include "platform/report/log.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cerrno>
#include <cmath>

namespace report
{

namespace
{
constexpr double PIXELS_PER_UNIT = Picture::PRINT_DPI / UNITS_PER_INCH;
}

bool Picture::LoadFromFile(const QString &fileName)
{
    m_image = QImage();
    if (fileName.isEmpty())
        return false;
    // Read once through the files layer, then decoded from its bytes: the print-out goes on
    // without a picture that cannot be read, said in the log.
    QByteArray data;
    QString why;
    if (!jpeg::readPictureFile(fileName, data, &why)) {
        if (why != files::reason(ENOENT))
            writeLog(QStringLiteral("Immagine %1 non stampata: %2").arg(fileName, why));
        return false;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.format() == "jpeg" ? jpeg::sizeOf(data).value_or(QSize()) : reader.size();
    if (qint64(size.width()) * size.height() > jpeg::MAX_PIXELS) {
        writeLog(QStringLiteral("Immagine troppo grande (%1 x %2 pixel), non stampata: %3")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(fileName));
        return false;
    }
    // A stretched picture is read no larger than its box shows at the print resolution.
    QSize needed = Stretch ? QSizeF(Width * PIXELS_PER_UNIT, Height * PIXELS_PER_UNIT).toSize() : QSize();
    if (Proportional && needed.isValid() && size.isValid()) // no smaller than the box across or down
        needed = size.scaled(needed, Qt::KeepAspectRatio);
    if (reader.format() != "jpeg") {
        // Other formats (a PNG or BMP logo) through Qt, reduced while read where the format allows
        // it: a logo of many megapixels then needs no full-size image.
        if (needed.isValid() && size.isValid() &&
            (size.width() > needed.width() || size.height() > needed.height()))
            reader.setScaledSize(Proportional ? needed : size.boundedTo(needed));
        reader.setAutoTransform(true);
        m_image = reader.read();
    } else if (size.isValid()) { // the size first: a broken header stops here
        m_image = jpeg::decodeData(data, needed);
    }
    if (!HasPicture())
        writeLog(QStringLiteral("Immagine non leggibile, non stampata: %1").arg(fileName));
    return HasPicture();
}

QRectF Picture::Target(const QRectF &box) const
{
    if (m_image.isNull())
        return QRectF();
    if (!Stretch) {
        QRectF target(box.topLeft(), m_image.size());
        if (Center)
            target.moveCenter(box.center());
        return target.intersected(box);
    }
    if (!Proportional)
        return box;
    const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.left() + (box.width() - fitted.width()) / 2, box.top(), fitted.width(),
                  fitted.height());
}

void Picture::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    if (m_image.isNull())
        return;
    QRectF target = box;
    QImage image = m_image;
    if (Stretch && Proportional)
        target = Target(box);
    if (Stretch) {
        // No more pixels than the print resolution can show in the box.
        const QSize most(std::max(1, int(std::ceil(target.width() * PIXELS_PER_UNIT))),
                         std::max(1, int(std::ceil(target.height() * PIXELS_PER_UNIT))));
        if (m_image.width() > most.width() || m_image.height() > most.height()) {
            const QSize size = Proportional ? m_image.size().scaled(most, Qt::KeepAspectRatio)
                                            : QSize(std::min(m_image.width(), most.width()),
                                                    std::min(m_image.height(), most.height()));
            if (m_printedKey != m_image.cacheKey() || m_printedSize != size) {
                m_printed = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_printedKey = m_image.cacheKey();
                m_printedSize = size;
            }
            image = m_printed;
        }
    } else {
        target.setSize(m_image.size());
        if (Center)
            target.moveCenter(box.center());
        // Only the part inside the box goes to the page.
        const QRectF shown = target.intersected(box);
        if (shown.isEmpty())
            return;
        const QRect pixels = shown.translated(-target.topLeft()).toAlignedRect().intersected(m_image.rect());
        if (pixels != m_image.rect()) {
            image = m_image.copy(pixels);
            target = QRectF(target.topLeft() + pixels.topLeft(), pixels.size());
        }
    }
    ops.append([box, target, image](QPainter &p, const PaintContext &) {
        p.setClipRect(box, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    });
}

} // namespace report
