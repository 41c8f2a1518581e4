#include "platform/jpeg/jpeg.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace jpeg {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// Decompressor over a file's bytes; the bytes stay owned by the caller.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data)
    {
        m_info.err = jpeg_std_error(&m_errors.base);
        m_errors.base.error_exit = onError;
        m_errors.base.output_message = ignoreMessage;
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
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char *>(m_data.constData()),
                     static_cast<unsigned long>(m_data.size()));
        return jpeg_read_header(&m_info, TRUE) == JPEG_HEADER_OK;
    }

    QSize size() const { return QSize(int(m_info.image_width), int(m_info.image_height)); }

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
        if (m_image.isNull())
            return QImage();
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
    bool m_created = false;
};

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

std::optional<QSize> readSize(const QString &fileName)
{
    Reader reader(readFile(fileName));
    if (!reader.readHeader() || reader.size().isEmpty())
        return std::nullopt;
    return reader.size();
}

QImage decode(const QString &fileName)
{
    Reader reader(readFile(fileName));
    if (!reader.readHeader())
        return QImage();
    return reader.decode();
}

} // namespace jpeg
