#include "platform/jpeg/jpeg.h"

#include "platform/files/safe_files.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <vector>

namespace jpeg
{
namespace
{

// Why a picture was not decoded.
enum class Failure { None, Unreadable, TooManyScans, TooLarge };

// libjpeg reports fatal errors through error_exit, which must not return: jump back. A warning of
// corrupt data is fatal too: libjpeg would go on filling the picture with whatever it guesses.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    Failure failure = Failure::None;
};

void fail(j_common_ptr info, Failure failure)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    if (errors->failure == Failure::None)
        errors->failure = failure;
    std::longjmp(errors->jump, 1);
}

void onError(j_common_ptr info)
{
    const int code = info->err->msg_code;
    fail(info, code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY || code == JERR_IMAGE_TOO_BIG ||
                       code == JERR_WIDTH_OVERFLOW
                   ? Failure::TooLarge
                   : Failure::Unreadable);
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    switch (info->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        fail(info, Failure::Unreadable);
        break;
    default:
        break;
    }
}

// Called between the rows of each scan while a multi-scan picture is read into memory.
void onProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MAX_SCANS)
        fail(info, Failure::TooManyScans);
}

// The orientation (1 to 8) in the IFD0 of a TIFF block, 0 when it has none.
int exifOrientation(const JOCTET *tiff, std::size_t length)
{
    const bool motorola = std::memcmp(tiff, "MM", 2) == 0;
    if (!motorola && std::memcmp(tiff, "II", 2) != 0)
        return 0;
    auto read16 = [&](std::size_t at) -> unsigned {
        if (at + 2 > length)
            return 0;
        return motorola ? unsigned(tiff[at]) << 8 | tiff[at + 1] : unsigned(tiff[at + 1]) << 8 | tiff[at];
    };
    auto read32 = [&](std::size_t at) -> std::size_t {
        if (at + 4 > length)
            return length;
        return motorola ? std::size_t(read16(at)) << 16 | read16(at + 2)
                        : std::size_t(read16(at + 2)) << 16 | read16(at);
    };
    const std::size_t ifd = read32(4);
    const unsigned entries = read16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t(i);
        if (entry + 12 > length)
            break;
        if (read16(entry) == 0x0112) { // Orientation, a SHORT held in the value field
            const unsigned value = read16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 0;
        }
    }
    return 0;
}

// Decompressor over a file's bytes; the bytes stay owned by the caller.
class Reader
{
  public:
    explicit Reader(const QByteArray &data) : m_data(data)
    {
        m_info.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = onError;
        m_errors.base.emit_message = onMessage;
        m_progress.progress_monitor = onProgress;
    }
    ~Reader()
    {
        if (m_created)
            jpeg_destroy_decompress(&m_info);
    }

    // Reads the header; false when the data is not a JPEG. Must run before decode().
    bool readHeader()
    {
        if (m_data.size() < 4 || uchar(m_data[0]) != 0xFF || uchar(m_data[1]) != 0xD8)
            return false;
        if (setjmp(m_errors.jump))
            return false;
        jpeg_create_decompress(&m_info);
        m_created = true;
        // A progressive or non-interleaved picture is held whole as coefficients before a row
        // comes out, whatever the reduction: past this libjpeg stops before making the buffer.
        m_info.mem->max_memory_to_use = MAX_DECODER_MEMORY;
        m_info.progress = &m_progress;
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char *>(m_data.constData()),
                     static_cast<unsigned long>(m_data.size()));
        jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xFFFF);
        return jpeg_read_header(&m_info, TRUE) == JPEG_HEADER_OK;
    }

    QSize size() const { return QSize(int(m_info.image_width), int(m_info.image_height)); }

    // Why the last header read or decode failed.
    Failure failure() const
    {
        return m_errors.failure == Failure::None ? Failure::Unreadable : m_errors.failure;
    }

    // The EXIF orientation tag of IFD0, 1 when there is none.
    int orientation() const
    {
        for (jpeg_saved_marker_ptr marker = m_info.marker_list; marker; marker = marker->next) {
            if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 14 ||
                std::memcmp(marker->data, "Exif\0\0", 6) != 0)
                continue;
            const int value = exifOrientation(marker->data + 6, marker->data_length - 6);
            if (value > 0)
                return value;
        }
        return 1;
    }

    // Decodes reduced by the largest of libjpeg's scalings (n/8) that keeps `atLeast`.
    void reduceTo(const QSize &atLeast)
    {
        if (atLeast.isEmpty())
            return;
        unsigned eighths = 1;
        while (eighths < 8 && (qint64(m_info.image_width) * eighths < qint64(atLeast.width()) * 8 ||
                               qint64(m_info.image_height) * eighths < qint64(atLeast.height()) * 8))
            ++eighths;
        m_info.scale_num = eighths;
        m_info.scale_denom = 8;
    }

    // The decoded rows live in members: nothing with a destructor may sit in the frame
    // that the error jump returns to.
    QImage decode()
    {
        if (setjmp(m_errors.jump)) {
            m_image = QImage();
            return QImage();
        }
        const bool cmyk = m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK;
        m_info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
        jpeg_start_decompress(&m_info);
        m_image = QImage(int(m_info.output_width), int(m_info.output_height), QImage::Format_RGBX8888);
        if (m_image.isNull()) {
            m_errors.failure = Failure::TooLarge;
            return QImage();
        }
        m_row.resize(std::size_t(m_info.output_width) * std::size_t(m_info.output_components));
        while (m_info.output_scanline < m_info.output_height) {
            uchar *line = m_image.scanLine(int(m_info.output_scanline));
            JSAMPROW target = cmyk ? m_row.data() : line;
            jpeg_read_scanlines(&m_info, &target, 1);
            if (cmyk)
                cmykToRgb(m_row.data(), line, int(m_info.output_width));
        }
        jpeg_finish_decompress(&m_info);
        return m_image;
    }

  private:
    // Adobe writes CMYK JPEGs inverted, which is what nearly every CMYK JPEG is.
    void cmykToRgb(const JSAMPLE *in, uchar *out, int width) const
    {
        const bool inverted = m_info.saw_Adobe_marker;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            int c = in[0], m = in[1], yel = in[2], k = in[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yel = 255 - yel;
                k = 255 - k;
            }
            out[0] = uchar(c * k / 255);
            out[1] = uchar(m * k / 255);
            out[2] = uchar(yel * k / 255);
            out[3] = 255;
        }
    }

    QByteArray m_data;
    QImage m_image;
    std::vector<JSAMPLE> m_row;
    jpeg_decompress_struct m_info{};
    ErrorManager m_errors{};
    jpeg_progress_mgr m_progress{};
    bool m_created = false;
};

QByteArray readFile(const QString &fileName)
{
    QByteArray data;
    return readPictureFile(fileName, data) ? data : QByteArray();
}

// The stored picture turned upright, as EXIF orientations 1 to 8 say.
QImage upright(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace

std::optional<QSize> readSize(const QString &fileName)
{
    return sizeOf(readFile(fileName));
}

int readOrientation(const QString &fileName)
{
    return readOrientation(readFile(fileName));
}

int readOrientation(const QByteArray &data)
{
    Reader reader(data);
    return reader.readHeader() ? reader.orientation() : 1;
}

bool readPictureFile(const QString &fileName, QByteArray &data, QString *why)
{
    if (fileName.isEmpty()) {
        if (why)
            *why = files::reason(ENOENT);
        return false;
    }
    if (!files::readFile(fileName, MAX_BYTES, data, why))
        return false;
    if (data.size() <= MAX_BYTES)
        return true;
    data.clear();
    if (why)
        *why = QStringLiteral("supera %1 MB").arg(MAX_BYTES / (1024 * 1024));
    return false;
}

std::optional<QSize> sizeOf(const QByteArray &data)
{
    Reader reader(data);
    if (!reader.readHeader() || reader.size().isEmpty())
        return std::nullopt;
    return reader.size();
}

QImage decode(const QString &fileName, const QSize &atLeast)
{
    return decodeData(readFile(fileName), atLeast);
}

QImage decodeData(const QByteArray &data, const QSize &atLeast)
{
    return decodeData(data, atLeast, nullptr);
}

namespace
{

QString failureText(Failure failure, const QSize &size)
{
    switch (failure) {
    case Failure::TooManyScans:
        return QStringLiteral("l'immagine ha troppe scansioni (più di %1)").arg(MAX_SCANS);
    case Failure::TooLarge:
        return QStringLiteral("l'immagine è troppo grande per essere mostrata (%1 x %2 pixel)")
            .arg(size.width())
            .arg(size.height());
    default:
        return QStringLiteral("non è un'immagine leggibile");
    }
}

} // namespace

QImage decodeData(const QByteArray &data, const QSize &atLeast, QString *why)
{
    Reader reader(data);
    if (!reader.readHeader() || reader.size().isEmpty()) {
        if (why)
            *why = failureText(reader.failure(), reader.size());
        return QImage();
    }
    if (qint64(reader.size().width()) * reader.size().height() > MAX_PIXELS) {
        if (why)
            *why = failureText(Failure::TooLarge, reader.size());
        return QImage();
    }
    const int orientation = reader.orientation();
    reader.reduceTo(orientation >= 5 ? atLeast.transposed() : atLeast);
    QImage image = reader.decode();
    if (image.isNull()) {
        if (why)
            *why = failureText(reader.failure(), reader.size());
        return image;
    }
    return upright(std::move(image), orientation);
}

QImage readPicture(const QString &fileName, QString *why, const QSize &fitIn)
{
    QByteArray data;
    if (!readPictureFile(fileName, data, why))
        return QImage();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const bool isJpeg = reader.format() == "jpeg";
    const QSize size = isJpeg ? sizeOf(data).value_or(QSize()) : reader.size();
    if (qint64(size.width()) * size.height() > MAX_PIXELS) {
        if (why)
            *why = failureText(Failure::TooLarge, size);
        return QImage();
    }
    reader.setAutoTransform(true);
    // The size it is shown at, as stored (a picture stored sideways is turned after it is read).
    QSize shown;
    if (!fitIn.isEmpty() && !size.isEmpty()) {
        const bool sideways = isJpeg
                                  ? readOrientation(data) >= 5
                                  : reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize fit = sideways ? fitIn.transposed() : fitIn;
        if (size.width() > fit.width() || size.height() > fit.height())
            shown = size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    if (!isJpeg && shown.isValid())
        reader.setScaledSize(shown);
    if (isJpeg && shown.isValid() && readOrientation(data) >= 5)
        shown.transpose(); // decodeData takes the upright size
    if (isJpeg)
        return decodeData(data, shown, why);
    // Qt refuses to make a picture over its allocation limit; one of 16 bits a channel takes 8
    // bytes a pixel.
    const qint64 bytes =
        qint64(size.width()) * size.height() * QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8;
    const QImage image = reader.read();
    if (image.isNull() && why)
        *why =
            failureText(bytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024 ? Failure::TooLarge
                                                                                      : Failure::Unreadable,
                        size);
    return image;
}

} // namespace jpeg
