#pragma once
// JPEG pictures (company logo, book photos) read with libjpeg.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace jpeg
{

// Pictures with more pixels than this are refused before they are decoded (a header may
// claim any size: 30000 x 30000 takes gigabytes).
constexpr qint64 MAX_PIXELS = 100'000'000;
// Nor is a picture file longer than this read (a camera's largest photo is far smaller).
constexpr qint64 MAX_BYTES = 64 * 1024 * 1024;

// A picture file's bytes, read as a file from outside (files::readFile: opened once, never a
// pipe or a device, in a shared folder never through a link) and no more than MAX_BYTES; false,
// with the reason in Italian, when it cannot be read.
bool readPictureFile(const QString &fileName, QByteArray &data, QString *why = nullptr);

// A picture file of any format Qt reads (JPEG through libjpeg), upright; a null image, with the
// reason in Italian, when it cannot be read or is larger than MAX_PIXELS. With `fitIn` set (a
// window's size) a larger picture is decoded reduced while it is read, to no less than the size
// it is shown at there, never whole first: a small JPEG declaring 10000 x 9999 pixels takes some
// 35 MB in the photo window, 420 MB decoded whole (file_memory_bench).
QImage readPicture(const QString &fileName, QString *why = nullptr, const QSize &fitIn = QSize());

// The size stored in a JPEG's header; empty when it is not a readable JPEG.
std::optional<QSize> sizeOf(const QByteArray &data);

// The picture's size in pixels as stored, read from the file's header only; empty when
// the file is missing or is not a readable JPEG.
std::optional<QSize> readSize(const QString &fileName);

// The EXIF orientation of the picture (1 to 8; 1 when it has none): how a camera held
// sideways stored it.
int readOrientation(const QString &fileName);
int readOrientation(const QByteArray &data);

// The whole picture, upright (EXIF orientation applied; RGB, CMYK converted); a null image
// when the file is missing, broken or larger than MAX_PIXELS. With `atLeast` set it is
// decoded reduced (by libjpeg's scaling, in eighths) as far as it keeps that upright size.
QImage decode(const QString &fileName, const QSize &atLeast = QSize());
// The same of a JPEG's bytes.
QImage decodeData(const QByteArray &data, const QSize &atLeast = QSize());

} // namespace jpeg
