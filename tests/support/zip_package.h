#pragma once
// Zip packages (.xlsx, .docx) written for tests from their parts; a part may be a bomb: deflated
// data a few hundred KB long that unpacks to `bombBytes` of spaces, declared at that size or, to
// lie, at `declaredBytes`.

#include <QByteArray>
#include <QList>
#include <QString>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace zippackage
{

struct Part {
    QString name;
    QByteArray data;
    qint64 bombBytes = 0;      // > 0: a bomb of that many spaces (in whole MB) after `data`
    qint64 declaredBytes = -1; // the size the package declares for a bomb; -1: its true size
};

// `in` deflated on the stream and flushed as `flush` says (a full flush makes the block stand
// alone: repeated, it is valid deflate of the input repeated).
inline QByteArray flushed(z_stream &z, const QByteArray &in, int flush)
{
    QByteArray out(int(in.size() / 2 + 4096), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.truncate(out.size() - qsizetype(z.avail_out));
    return out;
}

// Raw deflate of `head` followed by `mb` MB of spaces, built from one flushed block repeated
// (a full flush starts every block afresh, so identical input gives identical bytes).
inline QByteArray deflateBomb(const QByteArray &head, qint64 mb, quint32 &crc, qint64 &size)
{
    const QByteArray chunk(1024 * 1024, ' ');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray stream = flushed(z, head, Z_FULL_FLUSH);
    const QByteArray block = flushed(z, chunk, Z_FULL_FLUSH);
    const QByteArray end = flushed(z, QByteArray(), Z_FINISH);
    deflateEnd(&z);
    const uLong crcChunk = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    uLong c = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    for (qint64 i = 0; i < mb; ++i) {
        stream += block;
        c = crc32_combine(c, crcChunk, z_off_t(chunk.size()));
    }
    stream += end;
    crc = quint32(c);
    size = head.size() + mb * chunk.size();
    return stream;
}

inline bool write(const QString &file, const QList<Part> &parts)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    bool ok = true;
    for (const Part &p : parts) {
        QuaZipFile f(&zip);
        if (p.bombBytes <= 0) {
            ok =
                ok && f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.name)) && f.write(p.data) == p.data.size();
            f.close();
            continue;
        }
        quint32 crc = 0;
        qint64 size = 0;
        const QByteArray stream = deflateBomb(p.data, p.bombBytes / (1024 * 1024), crc, size);
        QuaZipNewInfo info(p.name);
        info.uncompressedSize = ulong(p.declaredBytes >= 0 ? p.declaredBytes : size);
        ok = ok && f.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, 9, true) &&
             f.write(stream) == stream.size();
        f.close(); // a raw part is closed with the size and checksum given at its opening
    }
    zip.close();
    return ok && zip.getZipError() == 0;
}

} // namespace zippackage
