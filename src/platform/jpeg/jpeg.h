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
// What libjpeg may take to decode one picture. A progressive or non-interleaved picture is held
// whole, as coefficients, before its first row comes out (2 bytes a sample whatever the reduction:
// a 12-megapixel photo takes 36 MB, 72 MB without chroma subsampling); a larger one is refused
// before its buffer is made.
constexpr long MAX_DECODER_MEMORY = 80L * 1024 * 1024;
// Nor are more scans read than real encoders write (libjpeg's own progression writes 10): each
// scan goes over the whole picture, and at this many a picture within MAX_DECODER_MEMORY is read
// within a second or two, where a few kilobytes of empty scans would hold a window for minutes.
constexpr int MAX_SCANS = 100;
// Nor is a picture file longer than this read (a camera's largest photo is far smaller).
constexpr qint64 MAX_BYTES = 64 * 1024 * 1024;

// A picture file's bytes, read as a file from outside (files::readFile: opened once, never a
// pipe or a device, in a shared folder never through a link) and no more than MAX_BYTES; false,
// with the reason in Italian, when it cannot be read.
bool readPictureFile(const QString &fileName, QByteArray &data, QString *why = nullptr);

// A picture file of any format Qt reads (JPEG through libjpeg), upright; a null image, with the
// reason in Italian, when it cannot be read, is larger than MAX_PIXELS or MAX_DECODER_MEMORY,
// has more than MAX_SCANS scans or data libjpeg finds corrupt. With `fitIn` set (a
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
// The same of a JPEG's bytes; with `why`, the reason in Italian when it is not decoded.
QImage decodeData(const QByteArray &data, const QSize &atLeast = QSize());
QImage decodeData(const QByteArray &data, const QSize &atLeast, QString *why);

} // namespace jpeg
