// JPEG pictures read with libjpeg: size from the header, RGB and CMYK pictures decoded,
// missing and broken files refused.

#include "platform/jpeg/jpeg.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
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
