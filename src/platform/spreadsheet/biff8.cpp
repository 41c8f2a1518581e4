/*
 * Reads cell values from legacy Excel binary workbooks. Container checks the compound-file header,
 * builds the sector allocation table, and extracts a named stream of the root directory from
 * regular or mini sectors. Workbook::open must run first: it takes the "Workbook" stream, checks
 * its header record, and collects the worksheets' names and offsets, the shared strings, the date
 * mode, and which number formats are dates or times. readSheet then walks one worksheet's records
 * from its offset and passes each cell's text to a callback. Records frames the records, and
 * Segments reads strings that can continue into CONTINUE records.
 */
#include "platform/spreadsheet/biff8.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/spreadsheet/sheet_reader.h"

namespace spreadsheet::biff8
{

namespace
{

// Sector-chain markers in the allocation tables: the end of a chain, and an unused sector.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;

// Little-endian readers; the caller must make sure the bytes exist.
quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 u32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
           (quint32(quint8(p[3])) << 24);
}

// Builds the 64-bit pattern from 8 little-endian bytes and reinterprets it as a double.
double f64(const char *p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | quint8(p[i]);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// With bit 1 set, the upper 30 bits are a signed integer. Otherwise they are the top bits of a
// double whose low 32 bits are zero. Bit 0 divides the result by 100, so rk 0x1F7 gives 125 / 100
// = 1.25.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// Maps a cell error code to its display text; any unlisted code shows "#ERR!".
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#ERR!");
    }
}

// The compound-file container: sectors chained by the allocation table.
class Container
{
  public:
    explicit Container(const QByteArray &data) : m_data(data) {}

    // Accepts only the eight-byte signature, sectors of 512 or 4096 bytes (shift 9 or 12), and a
    // mini-sector shift of 6. m_sectors counts the sectors after the header, including a partial
    // last one: a 1600-byte file with 512-byte sectors has 2 full sectors plus 1 partial, so 3.
    bool open(QString &error)
    {
        const char *d = m_data.constData();
        if (m_data.size() < 512 || std::memcmp(d, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            return bad(error, QStringLiteral("non è un file Excel (.xls)"));
        const quint16 shift = u16(d + 0x1E);
        if (shift != 9 && shift != 12)
            return bad(error, QStringLiteral("dimensione dei settori non valida"));
        m_sector = 1 << shift;
        if (u16(d + 0x20) != 6)
            return bad(error, QStringLiteral("dimensione dei mini settori non valida"));
        if (m_data.size() < qsizetype(m_sector))
            return bad(error, QStringLiteral("file troncato"));
        m_sectors = quint32((m_data.size() - m_sector) / m_sector + ((m_data.size() % m_sector) ? 1 : 0));
        const quint32 fatCount = u32(d + 0x2C);
        m_firstDir = u32(d + 0x30);
        m_cutoff = u32(d + 0x38);
        m_firstMiniFat = u32(d + 0x3C);
        quint32 difat = u32(d + 0x44);
        const quint32 difatCount = u32(d + 0x48);
        if (fatCount == 0 || fatCount > m_sectors)
            return bad(error, QStringLiteral("tabella dei settori non valida"));

        std::vector<quint32> fatSectors;
        // The header holds up to 109 allocation-sector ids. The rest come from a chain of extra
        // sectors, each with m_sector / 4 - 1 ids (127 for 512 bytes) followed by the next
        // sector's id.
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(d + 0x4C + 4 * i));
        const quint32 perDifat = m_sector / 4 - 1;
        for (quint32 n = 0; fatSectors.size() < fatCount; ++n) {
            // The loop stops after difatCount or m_sectors steps, so a chain that loops back
            // cannot run forever.
            if (n >= difatCount || n >= m_sectors || !present(difat))
                return bad(error, QStringLiteral("tabella dei settori incompleta"));
            const char *s = sector(difat);
            for (quint32 i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(s + 4 * i));
            difat = u32(s + 4 * perDifat);
        }
        // The allocation sectors are concatenated, so entry i of m_fat is the sector that follows
        // sector i in its chain.
        m_fat.reserve(fatSectors.size() * (m_sector / 4));
        for (quint32 id : fatSectors) {
            if (!present(id))
                return bad(error, QStringLiteral("tabella dei settori fuori dal file"));
            const char *s = sector(id);
            for (quint32 i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(s + 4 * i));
        }
        return true;
    }

    // The bytes of a chain of sectors, at most `limit` of them.
    bool chain(quint32 start, qint64 limit, QByteArray &out, QString &error) const
    {
        out.clear();
        quint32 id = start;
        for (quint32 steps = 0; id != EndOfChain && out.size() < limit; ++steps) {
            if (steps > m_sectors || id >= m_sectors || id >= m_fat.size())
                return bad(error, QStringLiteral("catena di settori non valida"));
            const qint64 offset = qint64(id + 1) * m_sector;
            out.append(m_data.constData() + offset,
                       qsizetype(std::min<qint64>(m_sector, m_data.size() - offset)));
            id = m_fat[id];
        }
        if (out.size() > limit)
            out.truncate(qsizetype(limit));
        return true;
    }

    // A stream of the root storage by name (ignoring case).
    bool stream(const QStringList &names, QByteArray &out, QString &found, QString &error) const
    {
        QByteArray dir;
        if (!chain(m_firstDir, m_data.size(), dir, error))
            return false;
        quint32 rootStart = EndOfChain;
        quint64 rootSize = 0;
        qsizetype entry = -1;
        for (qsizetype off = 0; off + 128 <= dir.size(); off += 128) {
            const char *e = dir.constData() + off;
            const quint8 type = quint8(e[66]);
            if (type == 5) {
                rootStart = u32(e + 116);
                rootSize = u32(e + 120);
            } else if (type == 2 && entry < 0) {
                // The name length is in bytes, capped at the 64-byte field; the name is read as
                // UTF-16LE units up to a null.
                const int bytes = std::min<int>(u16(e + 64), 64);
                QString name;
                for (int i = 0; i + 1 < bytes; i += 2) {
                    const QChar c(char16_t(u16(e + i)));
                    if (c.isNull())
                        break;
                    name += c;
                }
                for (const QString &n : names)
                    if (name.compare(n, Qt::CaseInsensitive) == 0) {
                        entry = off;
                        found = n;
                    }
            }
        }
        if (entry < 0)
            return bad(error, QStringLiteral("il file non contiene una cartella di lavoro"));
        const char *e = dir.constData() + entry;
        const quint32 start = u32(e + 116);
        const qint64 size = u32(e + 120);
        if (size > m_data.size())
            return bad(error, QStringLiteral("dimensione del flusso non valida"));
        // Streams at or above the cutoff size use regular sectors. Smaller ones are read from the
        // mini stream held in the root entry's chain.
        if (size >= m_cutoff) {
            if (!chain(start, size, out, error))
                return false;
        } else {
            // small streams live in the mini stream, 64-byte sectors chained by the mini table
            QByteArray mini, miniFatBytes;
            if (!chain(rootStart, qint64(std::min<quint64>(rootSize, quint64(m_data.size()))), mini, error) ||
                !chain(m_firstMiniFat, m_data.size(), miniFatBytes, error))
                return false;
            const quint32 entries = quint32(miniFatBytes.size() / 4);
            out.clear();
            quint32 id = start;
            for (quint32 steps = 0; id != EndOfChain && out.size() < size; ++steps) {
                // Mini sector id covers bytes id * 64 to id * 64 + 63 of the mini stream. Ids
                // beyond the mini table or the mini stream fail, and the step bound stops cycles.
                if (steps > entries || id >= entries || qint64(id) * 64 + 64 > mini.size())
                    return bad(error, QStringLiteral("catena di mini settori non valida"));
                out.append(mini.constData() + qsizetype(id) * 64, 64);
                id = u32(miniFatBytes.constData() + 4 * qsizetype(id));
            }
        }
        // A stream shorter than its recorded size is refused; whole sectors beyond the size are
        // cut off.
        if (out.size() < size)
            return bad(error, QStringLiteral("flusso troncato"));
        out.truncate(qsizetype(size));
        return true;
    }

  private:
    static bool bad(QString &error, const QString &reason)
    {
        error = reason;
        return false;
    }
    // True only for a real sector id whose full bytes lie inside the file. Unlike chain, it does
    // not accept a partial last sector.
    bool present(quint32 id) const
    {
        return id < m_sectors && id != FreeSector && id != EndOfChain &&
               qint64(id + 1) * m_sector + m_sector <= m_data.size();
    }
    const char *sector(quint32 id) const { return m_data.constData() + qsizetype(id + 1) * m_sector; }

    // Held by reference: the file bytes must outlive the Container.
    const QByteArray &m_data;
    quint32 m_sector = 512;
    quint32 m_sectors = 0;
    quint32 m_firstDir = EndOfChain;
    quint32 m_cutoff = 4096;
    quint32 m_firstMiniFat = EndOfChain;
    std::vector<quint32> m_fat;
};

// A record's data followed by its CONTINUE records, read as one sequence; a string's
// characters that cross into a CONTINUE are preceded there by a fresh option byte.
class Segments
{
  public:
    // Only the pointer and length are stored, so the record bytes must outlive the Segments.
    void add(const char *p, qsizetype n) { m_parts.push_back({p, n}); }

    // Each byte is fetched through ensure, which moves into the next part once the current one is
    // used up; multi-byte values are built from single bytes, low byte first.
    bool u8(quint8 &v)
    {
        if (!ensure(1))
            return false;
        v = quint8(*at());
        ++m_pos;
        return true;
    }
    bool u16v(quint16 &v)
    {
        quint8 a, b;
        if (!u8(a) || !u8(b))
            return false;
        v = quint16(a | (b << 8));
        return true;
    }
    bool u32v(quint32 &v)
    {
        quint16 a, b;
        if (!u16v(a) || !u16v(b))
            return false;
        v = quint32(a) | (quint32(b) << 16);
        return true;
    }
    // Skips across parts and fails if the bytes run out before n.
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (!ensure(1))
                return false;
            const qint64 step = std::min<qint64>(n, m_parts[m_part].second - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }
    // True when no byte is left in any part.
    bool atEnd() { return !ensure(1); }
    // An XLUnicodeString's characters (after its count and options).
    bool chars(quint32 count, bool wide, QString &out)
    {
        // The reservation is capped so that a corrupt count does not reserve a huge buffer before
        // the reads fail.
        out.reserve(qsizetype(std::min<quint32>(count, 65535)));
        for (quint32 i = 0; i < count; ++i) {
            if (m_part < m_parts.size() && m_pos >= m_parts[m_part].second && m_part + 1 < m_parts.size()) {
                ++m_part;
                m_pos = 0;
                quint8 options;
                if (!u8(options))
                    return false;
                wide = options & 1;
            }
            if (wide) {
                quint16 c;
                if (!u16v(c))
                    return false;
                out += QChar(char16_t(c));
            } else {
                quint8 c;
                if (!u8(c))
                    return false;
                out += QChar(char16_t(c));
            }
        }
        return true;
    }
    // A full string: 16-bit (or 8-bit) count, options, runs and extension skipped.
    bool string(bool shortCount, QString &out)
    {
        quint32 count = 0;
        if (shortCount) {
            quint8 c;
            if (!u8(c))
                return false;
            count = c;
        } else {
            quint16 c;
            if (!u16v(c))
                return false;
            count = c;
        }
        quint8 options;
        if (!u8(options))
            return false;
        quint16 runs = 0;
        quint32 ext = 0;
        if ((options & 0x08) && !u16v(runs))
            return false;
        if ((options & 0x04) && !u32v(ext))
            return false;
        out.clear();
        return chars(count, options & 1, out) && skip(qint64(runs) * 4) && skip(ext);
    }

  private:
    const char *at() const { return m_parts[m_part].first + m_pos; }
    // Steps past parts that are fully used; false when no part is left.
    bool ensure(qint64 n)
    {
        while (m_part < m_parts.size() && m_pos + n > m_parts[m_part].second) {
            if (m_pos < m_parts[m_part].second)
                return false; // a value never spans records
            ++m_part;
            m_pos = 0;
        }
        return m_part < m_parts.size();
    }

    std::vector<std::pair<const char *, qsizetype>> m_parts;
    size_t m_part = 0;
    qint64 m_pos = 0;
};

// data points into the workbook stream and does not own its bytes.
struct Record {
    quint16 type = 0;
    const char *data = nullptr;
    qsizetype size = 0;
};

// Walks the records of the stream from an offset.
class Records
{
  public:
    Records(const QByteArray &s, qsizetype from) : m_s(s), m_pos(from) {}
    // false at the end; `bad` set when a record runs past the stream.
    bool next(Record &r)
    {
        if (m_pos + 4 > m_s.size()) {
            bad = m_pos != m_s.size();
            return false;
        }
        const char *p = m_s.constData() + m_pos;
        r.type = u16(p);
        r.size = u16(p + 2);
        if (m_pos + 4 + r.size > m_s.size()) {
            bad = true;
            return false;
        }
        r.data = p + 4;
        m_pos += 4 + r.size;
        return true;
    }
    // The record with the CONTINUE records that follow it.
    Segments withContinues(const Record &r)
    {
        Segments s;
        s.add(r.data, r.size);
        while (m_pos + 4 <= m_s.size() && u16(m_s.constData() + m_pos) == 0x003C) {
            const qsizetype n = u16(m_s.constData() + m_pos + 2);
            if (m_pos + 4 + n > m_s.size())
                break;
            s.add(m_s.constData() + m_pos + 4, n);
            m_pos += 4 + n;
        }
        return s;
    }
    bool bad = false;

  private:
    const QByteArray &m_s;
    qsizetype m_pos;
};

// Removes quoted literals, bracketed sections and escaped characters, then looks for d, y or three
// or more m's. So "dd/mm/yyyy" is a date, while "mm:ss" is not, since it has only two m's.
bool dateCode(const QString &code)
{
    QString f = code;
    f.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    return f.contains(QRegularExpression(QStringLiteral("[dDyY]|m{3,}")));
}

// Keeps bracketed sections, so "[h]:mm" counts as a time; "mm:ss" counts through its s.
bool timeCode(const QString &code)
{
    QString f = code;
    f.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.")));
    return f.contains(QRegularExpression(QStringLiteral("[hHsS]")));
}

} // namespace

bool Workbook::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

// Resets every member so a Workbook can be reused after a failure. The built-in date and time
// format ids are preset, and FORMAT records add more. The Container lives only in the inner block,
// while m_stream keeps the bytes.
bool Workbook::open(const QByteArray &file)
{
    m_stream.clear();
    m_names.clear();
    m_offsets.clear();
    m_shared.clear();
    m_xfFormats.clear();
    m_dateFormats = {14, 15, 16, 17, 22};
    m_timeFormats = {18, 19, 20, 21, 45, 46, 47};
    m_date1904 = false;
    m_error.clear();
    {
        Container c(file);
        QString found;
        if (!c.open(m_error) ||
            !c.stream({QStringLiteral("Workbook"), QStringLiteral("Book")}, m_stream, found, m_error))
            return false;
        if (found == QLatin1String("Book"))
            return fail(
                QStringLiteral("formato Excel 5/95 non gestito: salvare il file come Excel 97-2003 o .xlsx"));
    }
    Records records(m_stream, 0);
    Record r;
    // The stream must begin with a BOF record of at least 4 bytes whose version field is 0x0600.
    if (!records.next(r) || r.type != 0x0809 || r.size < 4)
        return fail(QStringLiteral("intestazione della cartella di lavoro non valida"));
    if (u16(r.data) != 0x0600)
        return fail(
            QStringLiteral("versione di Excel non gestita: salvare il file come Excel 97-2003 o .xlsx"));
    // Reads the global records until EOF or until the stream ends.
    while (records.next(r)) {
        if (r.type == 0x000A) // EOF
            break;
        switch (r.type) {
        case 0x0085: { // BOUNDSHEET
            if (r.size < 8)
                return fail(QStringLiteral("elenco dei fogli non valido"));
            // The 4-byte offset is where the sheet's BOF starts in the stream. Only kind 0 is
            // kept, so readSheet's index counts worksheets only. The name is an 8-bit-count string
            // at byte 6.
            const quint32 offset = u32(r.data);
            const quint8 kind = quint8(r.data[5]);
            Segments s;
            s.add(r.data + 6, r.size - 6);
            QString name;
            if (!s.string(true, name))
                return fail(QStringLiteral("nome di foglio non valido"));
            if (kind == 0) {
                m_names << name;
                m_offsets << offset;
            }
            break;
        }
        case 0x00FC: { // SST
            // After the total and unique counts, strings are read in order until unique is reached
            // or the data ends. Their position is the index that LABELSST uses.
            Segments s = records.withContinues(r);
            quint32 total, unique;
            if (!s.u32v(total) || !s.u32v(unique))
                return fail(QStringLiteral("tabella dei testi non valida"));
            for (quint32 i = 0; i < unique && !s.atEnd(); ++i) {
                QString t;
                if (!s.string(false, t))
                    return fail(QStringLiteral("tabella dei testi non valida"));
                m_shared << t;
            }
            break;
        }
        case 0x0022: // DATEMODE
            // A value of 1 switches the date base to 1904.
            if (r.size >= 2)
                m_date1904 = u16(r.data) == 1;
            break;
        case 0x041E: { // FORMAT
            if (r.size < 2)
                break;
            Segments s;
            s.add(r.data + 2, r.size - 2);
            QString code;
            // A FORMAT whose code cannot be read is skipped rather than failing the file. Dates
            // are tested first, so a code with both date and time parts counts as a date.
            if (!s.string(false, code))
                break;
            if (dateCode(code))
                m_dateFormats << u16(r.data);
            else if (timeCode(code))
                m_timeFormats << u16(r.data);
            break;
        }
        case 0x00E0: // XF
            // One entry per XF record in file order; a cell's XF index selects its format id, and
            // a short record gets format 0.
            m_xfFormats << (r.size >= 4 ? int(u16(r.data + 2)) : 0);
            break;
        default:
            break;
        }
    }
    // The loop ends at EOF or at the stream's end; a record cut short fails the whole open.
    if (records.bad)
        return fail(QStringLiteral("record troncato"));
    return true;
}

// The format comes from the cell's XF, and an index out of range means format 0. Dates and times
// apply only to finite values under 3e6 in magnitude. A date drops the fraction and counts whole
// days from its base.
QString Workbook::numberCell(int xf, double value) const
{
    const int format = xf >= 0 && xf < m_xfFormats.size() ? m_xfFormats[xf] : 0;
    if (std::isfinite(value) && std::fabs(value) < 3e6) {
        if (m_dateFormats.contains(format)) {
            const QDate base = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
            return base.addDays(qint64(std::floor(value))).toString(QStringLiteral("dd/MM/yyyy"));
        }
        if (m_timeFormats.contains(format)) {
            // Only the fraction of the day is kept, and the seconds wrap at 86400. So 0.75 gives
            // "18:00:00", and -0.25 also gives "18:00:00".
            const double day = value - std::floor(value);
            return QTime(0, 0)
                .addSecs(int(std::lround(day * 86400)) % 86400)
                .toString(QStringLiteral("HH:mm:ss"));
        }
    }
    return numberText(value);
}

// The index counts the worksheets found by open. The callback receives zero-based row and column
// with the cell's text, in record order. The call returns true at the sheet's own EOF and fails if
// the stream ends first.
bool Workbook::readSheet(int index, const std::function<void(int, int, const QString &)> &cell)
{
    if (index < 0 || index >= m_offsets.size())
        return fail(QStringLiteral("foglio inesistente"));
    const quint32 offset = m_offsets[index];
    if (offset >= quint32(m_stream.size()))
        return fail(QStringLiteral("posizione del foglio fuori dal file"));
    Records records(m_stream, qsizetype(offset));
    Record r;
    if (!records.next(r) || r.type != 0x0809)
        return fail(QStringLiteral("intestazione del foglio non valida"));
    int stringRow = -1, stringColumn = -1; // a formula whose text follows in a STRING record
    // Reads the row, column and XF index that begin most cell records; need is the minimum size of
    // the record type.
    const auto cellAt = [&](const Record &rec, int &row, int &column, int &xf, qsizetype need) {
        if (rec.size < need)
            return false;
        row = u16(rec.data);
        column = u16(rec.data + 2);
        xf = u16(rec.data + 4);
        return true;
    };
    int nested = 0; // an embedded substream (a chart) holds no cell of ours
    // A BOF inside the sheet opens an embedded substream, and its records are skipped until the
    // matching EOF.
    while (records.next(r)) {
        if (r.type == 0x000A) { // EOF
            if (nested == 0)
                return true;
            --nested;
            continue;
        }
        if (r.type == 0x0809) {
            ++nested;
            continue;
        }
        if (nested > 0)
            continue;
        int row = 0, column = 0, xf = 0;
        switch (r.type) {
        case 0x00FD: // LABELSST
            if (!cellAt(r, row, column, xf, 10))
                return fail(QStringLiteral("cella non valida"));
            {
                // The index must fall inside the shared strings read by open; the error gives a
                // one-based row.
                const quint32 i = u32(r.data + 6);
                if (i >= quint32(m_shared.size()))
                    return fail(QStringLiteral("testo condiviso inesistente alla riga %1").arg(row + 1));
                cell(row, column, m_shared[qsizetype(i)]);
            }
            break;
        case 0x0204:   // LABEL
        case 0x00D6: { // RSTRING
            if (!cellAt(r, row, column, xf, 9))
                return fail(QStringLiteral("cella non valida"));
            Segments s;
            s.add(r.data + 6, r.size - 6);
            QString t;
            if (!s.string(false, t))
                return fail(QStringLiteral("testo non valido alla riga %1").arg(row + 1));
            cell(row, column, t);
            break;
        }
        case 0x0203: // NUMBER
            if (!cellAt(r, row, column, xf, 14))
                return fail(QStringLiteral("cella non valida"));
            cell(row, column, numberCell(xf, f64(r.data + 6)));
            break;
        case 0x027E: // RK
            if (!cellAt(r, row, column, xf, 10))
                return fail(QStringLiteral("cella non valida"));
            cell(row, column, numberCell(xf, rkValue(u32(r.data + 6))));
            break;
        // The size is 4 bytes of row and first column, 6 bytes per cell, and a 2-byte last column.
        // So size 18 gives two cells, in columns first and first + 1, each with its own XF index.
        case 0x00BD: { // MULRK: row, first column, (style, RK)..., last column
            if (r.size < 6 || (r.size - 6) % 6 != 0)
                return fail(QStringLiteral("cella non valida"));
            row = u16(r.data);
            const int first = u16(r.data + 2);
            const qsizetype n = (r.size - 6) / 6;
            for (qsizetype i = 0; i < n; ++i) {
                const char *p = r.data + 4 + 6 * i;
                cell(row, first + int(i), numberCell(u16(p), rkValue(u32(p + 2))));
            }
            break;
        }
        case 0x0205: // BOOLERR
            if (!cellAt(r, row, column, xf, 8))
                return fail(QStringLiteral("cella non valida"));
            // Byte 7 set means byte 6 is an error code; otherwise byte 6 is a boolean, shown as
            // "Vero" or "Falso".
            if (r.data[7])
                cell(row, column, errorText(quint8(r.data[6])));
            else
                cell(row, column, r.data[6] ? QStringLiteral("Vero") : QStringLiteral("Falso"));
            break;
        case 0x0006: { // FORMULA: its last computed value
            if (!cellAt(r, row, column, xf, 14))
                return fail(QStringLiteral("cella non valida"));
            const char *v = r.data + 6;
            // The 8-byte result at offset 6 is a double unless its last two bytes are 0xFFFF. In
            // that case byte 0 gives the kind: 0 is text in the next STRING record, 1 is a boolean
            // at byte 2, 2 is an error code at byte 2, and any other kind emits no cell.
            if (u16(v + 6) != 0xFFFF) {
                cell(row, column, numberCell(xf, f64(v)));
                break;
            }
            switch (quint8(v[0])) {
            case 0: // text, in the STRING record that follows
                stringRow = row;
                stringColumn = column;
                break;
            case 1:
                cell(row, column, v[2] ? QStringLiteral("Vero") : QStringLiteral("Falso"));
                break;
            case 2:
                cell(row, column, errorText(quint8(v[2])));
                break;
            default: // empty text
                break;
            }
            break;
        }
        case 0x0207: { // STRING
            // The text can continue into CONTINUE records. It goes to the cell of the preceding
            // formula whose result was text; a STRING with no such formula is read and dropped.
            // The pending cell is cleared either way.
            Segments s = records.withContinues(r);
            QString t;
            if (!s.string(false, t))
                return fail(QStringLiteral("testo di formula non valido"));
            if (stringRow >= 0)
                cell(stringRow, stringColumn, t);
            stringRow = stringColumn = -1;
            break;
        }
        default:
            break;
        }
    }
    // The records ran out before the sheet's EOF, either cleanly or inside a truncated record.
    return fail(records.bad ? QStringLiteral("record troncato") : QStringLiteral("foglio senza fine"));
}

} // namespace spreadsheet::biff8
