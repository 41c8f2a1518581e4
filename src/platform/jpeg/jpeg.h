#pragma once
// JPEG pictures (company logo, book photos) read with libjpeg.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace jpeg {

// The picture's size in pixels, read from the file's header only; empty when the file
// is missing or is not a readable JPEG.
std::optional<QSize> readSize(const QString &fileName);

// The whole picture (RGB, CMYK converted); a null image when the file is missing or broken.
QImage decode(const QString &fileName);

} // namespace jpeg
