// Pictures made to exhaust a window: a progressive JPEG of more scans than encoders write, and
// progressive and non-interleaved pictures whose header claims a huge size over a few bytes. Each
// is read at each window's size in a process of its own with 256 MB of address space, stopped
// after 2 s, and refused in Italian; a 12-megapixel photo, progressive (without chroma subsampling,
// the most a photo needs) or not, is still shown in the same memory.
// Corrupt data is refused rather than guessed.

#include "platform/jpeg/jpeg.h"

#include "support/capped_process.h"
#include "support/test_main_forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace
{

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Left half red, right half blue, with a little grain so that every scan carries data.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    quint32 lcg = 7;
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x, line += 3) {
            lcg = lcg * 1664525u + 1013904223u;
            const int grain = int(lcg >> 28) - 8;
            const bool left = x < width / 2;
            line[0] = uchar((left ? 210 : 20) + grain);
            line[1] = uchar(20 + grain);
            line[2] = uchar((left ? 20 : 210) + grain);
        }
    }
    return image;
}

struct Encoding {
    bool progressive = false;
    bool fullChroma = false;             // 4:4:4 rather than 4:2:0
    std::vector<jpeg_scan_info> scans{}; // a scan script of our own
};

// The picture compressed by libjpeg as asked.
QByteArray encode(const QImage &image, const Encoding &how)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (how.fullChroma)
        for (int c = 0; c < 3; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (how.progressive)
        jpeg_simple_progression(&info);
    if (!how.scans.empty()) {
        info.scan_info = how.scans.data();
        info.num_scans = int(how.scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar *>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The header's size made 10000 x 9999 pixels, the data left as it is.
QByteArray claimHuge(QByteArray jpeg, const char *frameMarker)
{
    const qsizetype frame = jpeg.indexOf(QByteArray(frameMarker, 2));
    if (frame < 0)
        return {};
    jpeg[frame + 5] = char(9999 >> 8);
    jpeg[frame + 6] = char(9999 & 0xFF);
    jpeg[frame + 7] = char(10000 >> 8);
    jpeg[frame + 8] = char(10000 & 0xFF);
    return jpeg;
}

// A valid progression of one scan for each AC coefficient of each component: 190 scans.
std::vector<jpeg_scan_info> scanPerCoefficient()
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k)
        for (int c = 0; c < 3; ++c)
            scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
    return scans;
}

// Each component a baseline scan of its own.
std::vector<jpeg_scan_info> scanPerComponent()
{
    std::vector<jpeg_scan_info> scans;
    for (int c = 0; c < 3; ++c)
        scans.push_back({1, {c, 0, 0, 0}, 0, 63, 0, 0});
    return scans;
}

const QSize kWindows[] = {
    {350, 240}, // the article's photo
    {160, 120}, // the company's logo
    {420, 304}, // the login's picture
    {640, 480}, // a table page's picture box before it is laid out: the largest
};

struct Picture {
    const char *file;
    const char *said; // in the refusal; empty: shown
};

const Picture kPictures[] = {
    {"scansioni.jpg", "troppe scansioni"},
    {"bomba_progressiva.jpg", "troppo grande per essere mostrata"},
    {"bomba_non_interfogliata.jpg", "troppo grande per essere mostrata"},
    {"foto_progressiva.jpg", ""},
    {"foto.jpg", ""},
};

const char *kFolderVariable = "ZUP_TEST_JPEG_FOLDER";

// The pictures, written once by the parent process.
QString pictureFolder()
{
    if (qEnvironmentVariableIsSet(kFolderVariable))
        return qEnvironmentVariable(kFolderVariable);
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        auto write = [](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << name.toStdString();
        };
        const QImage small = photo(64, 48);
        const QImage twelve = photo(4000, 3000);
        write(s("scansioni.jpg"), encode(photo(3000, 2000), {true, false, scanPerCoefficient()}));
        write(s("bomba_progressiva.jpg"), claimHuge(encode(small, {true, false, {}}), "\xFF\xC2"));
        write(s("bomba_non_interfogliata.jpg"),
              claimHuge(encode(small, {false, false, scanPerComponent()}), "\xFF\xC0"));
        write(s("foto_progressiva.jpg"), encode(twelve, {true, true, {}}));
        write(s("foto.jpg"), encode(twelve, {false, false, {}}));
        qputenv(kFolderVariable, QFile::encodeName(dir.path()));
        written = true;
    }
    return dir.path();
}

bool near(QRgb pixel, int r, int g, int b)
{
    return std::abs(qRed(pixel) - r) < 40 && std::abs(qGreen(pixel) - g) < 40 &&
           std::abs(qBlue(pixel) - b) < 40;
}

class Finestre : public ::testing::TestWithParam<std::tuple<Picture, QSize>>
{
};

TEST_P(Finestre, HostilePicturesRefusedAndPhotosShownWithinBounds)
{
    const auto &[picture, window] = GetParam();
    const QString file = QDir(pictureFolder()).filePath(s(picture.file));
    // A refusal within the window's time bound; a photo shown within the same memory.
    if (!testmain::inProcessoLimitato(256LL * 1024 * 1024, *picture.said ? 2 : 60))
        return;
    QString why;
    const QImage image = jpeg::readPicture(file, &why, window);
    if (*picture.said) {
        EXPECT_TRUE(image.isNull());
        EXPECT_TRUE(why.contains(s(picture.said))) << why.toStdString();
        EXPECT_TRUE(why.startsWith(s("l'immagine "))) << why.toStdString();
        return;
    }
    ASSERT_FALSE(image.isNull()) << why.toStdString();
    // Decoded reduced, to no less than the window's size.
    EXPECT_GE(image.width(), window.width());
    EXPECT_LT(image.width(), 4000);
    EXPECT_TRUE(near(image.pixel(image.width() / 4, image.height() / 2), 210, 20, 20));
    EXPECT_TRUE(near(image.pixel(image.width() * 3 / 4, image.height() / 2), 20, 20, 210));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Picture, QSize>> &info)
{
    QString name = QString::fromUtf8(std::get<0>(info.param).file).section(QLatin1Char('.'), 0, 0);
    return QStringLiteral("%1_%2x%3")
        .arg(name)
        .arg(std::get<1>(info.param).width())
        .arg(std::get<1>(info.param).height())
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jpeg, Finestre,
                         ::testing::Combine(::testing::ValuesIn(kPictures), ::testing::ValuesIn(kWindows)),
                         caseName);

// Data libjpeg finds corrupt (a scan cut short, a byte changed in the middle) is refused, not
// shown with whatever the decoder guessed; the whole file still reads.
TEST(Jpeg, CorruptDataIsRefused)
{
    QTemporaryDir dir;
    const QByteArray whole = encode(photo(320, 240), {});
    const qsizetype scan = whole.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    QByteArray changed = whole;
    changed[scan + (whole.size() - scan) / 2] = char(0xFF); // a marker where data was
    changed[scan + (whole.size() - scan) / 2 + 1] = char(0xD3);
    const struct {
        const char *name;
        QByteArray bytes;
        bool shown;
    } cases[] = {
        {"intera.jpg", whole, true},
        {"tagliata.jpg", whole.left(scan + (whole.size() - scan) / 2), false},
        {"cambiata.jpg", changed, false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(s(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString why;
        EXPECT_EQ(!jpeg::readPicture(path, &why, QSize(160, 120)).isNull(), c.shown) << c.name;
        EXPECT_EQ(!jpeg::decode(path).isNull(), c.shown) << c.name;
        if (!c.shown)
            EXPECT_EQ(why, s("non è un'immagine leggibile")) << c.name;
    }
}

} // namespace
