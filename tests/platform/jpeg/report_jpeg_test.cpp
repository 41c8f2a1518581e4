// JPEG pictures read with libjpeg: size from the header, RGB and CMYK pictures decoded,
// missing and broken files refused, sizes claimed by the header refused before decoding,
// camera orientation, reduced decoding, and pictures in a PDF at print resolution; a huge PNG
// logo read at its box's size, and a picture that cannot be read named in the log.

#include "../report/report_pdf.h"
#include "platform/jpeg/jpeg.h"
#include "platform/report/log.h"
#include "platform/report/report.h"
#include "support/test_main_forms.h"
#include "support/zip_package.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{
const QString LOGO = QStringLiteral(ZUP_FIXTURES_DIR "/report/logo.jpg"); // 160 x 80: red | blue, white bar
const QString CMYK_LOGO =
    QStringLiteral(ZUP_FIXTURES_DIR "/report/logo_cmyk.jpg"); // 40 x 20 Adobe CMYK green

bool near(QRgb pixel, int r, int g, int b)
{
    return std::abs(qRed(pixel) - r) < 30 && std::abs(qGreen(pixel) - g) < 30 &&
           std::abs(qBlue(pixel) - b) < 30;
}
} // namespace

TEST(Jpeg, ReadsSizeAndDecodes)
{
    EXPECT_EQ(jpeg::readSize(LOGO), QSize(160, 80));
    const QImage image = jpeg::decode(LOGO);
    ASSERT_EQ(image.size(), QSize(160, 80));
    EXPECT_TRUE(near(image.pixel(10, 10), 220, 20, 20));
    EXPECT_TRUE(near(image.pixel(150, 70), 20, 20, 220));
    EXPECT_TRUE(near(image.pixel(80, 40), 255, 255, 255));

    EXPECT_EQ(jpeg::readSize(CMYK_LOGO), QSize(40, 20));
    const QImage cmyk = jpeg::decode(CMYK_LOGO);
    ASSERT_EQ(cmyk.size(), QSize(40, 20));
    EXPECT_TRUE(near(cmyk.pixel(20, 10), 0, 255, 0));
}

TEST(Jpeg, MissingAndBrokenFilesGiveNothing)
{
    QTemporaryDir dir;
    QFile original(LOGO);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const struct {
        const char *name;
        QByteArray content;
    } files[] = {
        {"vuoto.jpg", QByteArray()},
        {"testo.jpg", QByteArray("non una foto")},
        {"testata.jpg", bytes.left(40)}, // cut inside the header
        {"corrotto.jpg", QByteArray("\xFF\xD8\xFF\xDB\x00\x02\xFF\xD9", 8)},
    };
    for (const auto &f : files) {
        const QString path = dir.filePath(QLatin1String(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.content);
        file.close();
        EXPECT_FALSE(jpeg::readSize(path).has_value()) << f.name;
        EXPECT_TRUE(jpeg::decode(path).isNull()) << f.name;
    }
    EXPECT_FALSE(jpeg::readSize(dir.filePath(QStringLiteral("manca.jpg"))).has_value());
    EXPECT_TRUE(jpeg::decode(QString()).isNull());
}

// ---- Pictures from outside: sizes claimed by the header, camera orientation, print size ----

namespace
{

QByteArray jpegBytes(const QImage &image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// Left half red, right half blue.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(20, 20, 220));
    return image;
}

// The JPEG with an EXIF block holding only the orientation, in either byte order.
QByteArray withOrientation(const QByteArray &jpeg, int orientation, bool motorola = true)
{
    auto bytes = [](std::initializer_list<int> values) {
        QByteArray out;
        for (int v : values)
            out.append(char(v & 0xFF));
        return out;
    };
    auto u16 = [&](int v) { return motorola ? bytes({v >> 8, v}) : bytes({v, v >> 8}); };
    auto u32 = [&](int v) {
        return motorola ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16);
    };
    QByteArray tiff = QByteArray(motorola ? "MM" : "II") + u16(42) + u32(8);
    tiff += u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    return jpeg.left(2) + bytes({0xFF, 0xE1, length >> 8, length}) + payload + jpeg.mid(2);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(Jpeg, HugeSizeInTheHeaderIsRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    QByteArray bytes = jpegBytes(halves(16, 16));
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (int at : {5, 7}) { // height, then width: 30000 each
        bytes[frame + at] = char(30000 >> 8);
        bytes[frame + at + 1] = char(30000 & 0xFF);
    }
    const QString path = writeFile(dir, QStringLiteral("enorme.jpg"), bytes);
    ASSERT_LT(QFileInfo(path).size(), 1000);
    EXPECT_EQ(jpeg::readSize(path), QSize(30000, 30000));
    EXPECT_TRUE(jpeg::decode(path).isNull());

    QStringList log;
    report::setLogSink([&log](const QString &line) { log << line; });
    report::Picture picture;
    picture.SetBounds(0, 0, 100, 100);
    EXPECT_FALSE(picture.LoadFromFile(path));
    report::setLogSink({});
    EXPECT_FALSE(picture.HasPicture());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("enorme.jpg")));
}

TEST(Jpeg, CameraOrientationTurnsThePictureUpright)
{
    QTemporaryDir dir;
    const QByteArray plain = jpegBytes(halves(40, 20));
    const struct {
        int orientation;
        bool motorola;
        QSize size;
        bool redFirst; // red at the left (landscape) or at the top (portrait)
    } cases[] = {
        {1, true, {40, 20}, true}, {2, true, {40, 20}, false}, {3, false, {40, 20}, false},
        {6, true, {20, 40}, true}, {6, false, {20, 40}, true}, {8, true, {20, 40}, false},
        {5, true, {20, 40}, true}, {7, true, {20, 40}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        SCOPED_TRACE(c.motorola ? "MM" : "II");
        const QString path =
            writeFile(dir, QStringLiteral("foto.jpg"), withOrientation(plain, c.orientation, c.motorola));
        EXPECT_EQ(jpeg::readOrientation(path), c.orientation);
        const QImage image = jpeg::decode(path);
        ASSERT_EQ(image.size(), c.size);
        const bool portrait = c.size.height() > c.size.width();
        const QRgb first = portrait ? image.pixel(10, 5) : image.pixel(5, 10);
        EXPECT_TRUE(near(first, c.redFirst ? 220 : 20, 20, c.redFirst ? 20 : 220));
        report::Picture picture;
        ASSERT_TRUE(picture.LoadFromFile(path));
        EXPECT_EQ(picture.ImageSize(), c.size);
    }
    EXPECT_EQ(jpeg::readOrientation(LOGO), 1);
}

TEST(Jpeg, DecodedReducedToTheSizeAsked)
{
    QTemporaryDir dir;
    const QByteArray plain = jpegBytes(halves(800, 400));
    const QString path = writeFile(dir, QStringLiteral("grande.jpg"), plain);
    EXPECT_EQ(jpeg::decode(path, QSize(150, 75)).size(), QSize(200, 100)); // 2/8: 1/8 would be too small
    EXPECT_EQ(jpeg::decode(path, QSize(800, 400)).size(), QSize(800, 400));
    EXPECT_EQ(jpeg::decode(path, QSize(2000, 10)).size(), QSize(800, 400));
    // The size asked is upright: a picture stored sideways is reduced on its turned sides.
    const QString turned = writeFile(dir, QStringLiteral("girata.jpg"), withOrientation(plain, 6));
    EXPECT_EQ(jpeg::decode(turned, QSize(75, 150)).size(), QSize(100, 200));
}

// A photo far larger than its box goes into the PDF at the print resolution of the box.
TEST(Jpeg, PdfHoldsPicturesAtPrintResolution)
{
    QTemporaryDir dir;
    QImage photo(6000, 4000, QImage::Format_RGB32); // 24 megapixels of noise
    quint32 lcg = 12345;
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            lcg = lcg * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (lcg >> 8);
        }
    }
    const QString path = writeFile(dir, QStringLiteral("foto.jpg"), jpegBytes(photo, 85));
    ASSERT_GT(QFileInfo(path).size(), 5'000'000);

    const struct {
        const char *name;
        bool stretch;
        QSizeF box;   // design units
        QSize pixels; // in the PDF
    } cases[] = {
        {"logo 40 x 30 mm", true, {report::mm(40), report::mm(30)}, {473, 355}},
        {"not stretched", false, {100, 50}, {100, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r;
        report::Picture &picture = r.Detail().AddPicture(0, 0, c.box.width(), c.box.height());
        picture.Stretch = c.stretch;
        ASSERT_TRUE(picture.LoadFromFile(path));
        const QString pdf = dir.filePath(QStringLiteral("logo.pdf"));
        ASSERT_TRUE(r.ExportPdf(pdf));
        const QVector<QStringList> images = reportpdf::pdfImages(pdf);
        ASSERT_EQ(images.size(), 1);
        ASSERT_GE(images[0].size(), 5);
        EXPECT_EQ(QSize(images[0][3].toInt(), images[0][4].toInt()), c.pixels);
        EXPECT_LT(QFileInfo(pdf).size(), 600'000);
    }
}

namespace
{

QByteArray bigEndian(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed +
           bigEndian(
               quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// An RGBA PNG, red on its left half and blue on its right, written without ever holding the
// picture: one row deflated once and repeated. With 16 bits a channel each byte is doubled.
QByteArray bigPng(int width, int height, int bits = 8)
{
    const int bytes = bits / 8;
    QByteArray row(1 + 4 * bytes * width, '\0'); // filter byte 0, then the pixels
    for (int x = 0; x < width; ++x) {
        const bool left = x < width / 2;
        const QByteArray pixel(left ? "\xDC\x14\x14\xFF" : "\x14\x14\xDC\xFF", 4);
        for (int c = 0; c < 4; ++c)
            row.replace(1 + 4 * bytes * x + bytes * c, bytes, QByteArray(bytes, pixel[c]));
    }
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const QByteArray block = zippackage::flushed(z, row, Z_FULL_FLUSH);
    const QByteArray end = zippackage::flushed(z, QByteArray(), Z_FINISH);
    deflateEnd(&z);
    const uLong rowAdler = adler32(1, reinterpret_cast<const Bytef *>(row.constData()), uInt(row.size()));
    uLong adler = rowAdler;
    for (int y = 1; y < height; ++y)
        adler = adler32_combine(adler, rowAdler, z_off_t(row.size()));
    const QByteArray idat = QByteArray("\x78\xDA") + block.repeated(height) + end + bigEndian(quint32(adler));
    return QByteArray("\x89PNG\r\n\x1A\n") +
           pngChunk("IHDR", bigEndian(quint32(width)) + bigEndian(quint32(height)) +
                                QByteArray(1, char(bits)) + QByteArray("\x06\0\0\0", 4)) +
           pngChunk("IDAT", idat) + pngChunk("IEND", {});
}

} // namespace

// A 9,000 x 9,000 PNG logo (over Qt's allocation limit at full size) is read at its box's size
// and printed; a picture that cannot be read is named once in the log.
TEST(Picture, HugeLogoReadAtItsBoxSizeAndAnUnreadablePictureNamed)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    {
        QFile f(logo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bigPng(9000, 9000));
    }
    ASSERT_LT(QFileInfo(logo).size(), 2'000'000);
    QStringList log;
    report::setLogSink([&log](const QString &line) { log << line; });
    report::Report r;
    report::Picture &picture = r.Detail().AddPicture(0, 0, report::mm(40), report::mm(30));
    picture.Stretch = true;
    picture.Proportional = true;
    EXPECT_TRUE(picture.LoadFromFile(logo));
    EXPECT_EQ(picture.ImageSize(), QSize(354, 354));
    const QString pdf = dir.filePath(QStringLiteral("logo.pdf"));
    ASSERT_TRUE(r.ExportPdf(pdf));
    const QVector<QStringList> images = reportpdf::pdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    ASSERT_GE(images[0].size(), 5);
    EXPECT_EQ(QSize(images[0][3].toInt(), images[0][4].toInt()), QSize(354, 354));
    EXPECT_EQ(log, QStringList());

    const QString broken = dir.filePath(QStringLiteral("rotto.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bigPng(100, 100).left(200));
    }
    report::Picture unread;
    unread.SetBounds(0, 0, 100, 100);
    EXPECT_FALSE(unread.LoadFromFile(broken));
    report::setLogSink({});
    EXPECT_EQ(log, QStringList{QStringLiteral("Immagine non leggibile, non stampata: ") + broken});
}

// A 16-bit PNG too large for Qt to make at its full size is refused as too large, not as
// unreadable; a broken one is still unreadable.
TEST(Picture, APngTooLargeToMakeIsSaidTooLarge)
{
    QTemporaryDir dir;
    const QString grande = dir.filePath(QStringLiteral("grande.png"));
    const QString rotto = dir.filePath(QStringLiteral("rotto.png"));
    for (const auto &[file, bytes] :
         {std::pair{grande, bigPng(10000, 9999, 16)}, std::pair{rotto, bigPng(100, 100, 16).left(200)}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString why;
    EXPECT_TRUE(jpeg::readPicture(grande, &why, QSize(350, 240)).isNull());
    EXPECT_EQ(why, QStringLiteral("l'immagine è troppo grande per essere mostrata (10000 x 9999 pixel)"));
    EXPECT_TRUE(jpeg::readPicture(rotto, &why, QSize(350, 240)).isNull());
    EXPECT_EQ(why, QStringLiteral("non è un'immagine leggibile"));
}
