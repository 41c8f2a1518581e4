/*
 * Reads a workbook into Sheet objects of text cells, either a .xlsx package through QuaZip and
 * QXmlStreamReader or an .xls file through biff8::Workbook, choosing between them on the file's
 * first two bytes. open must succeed before read: it resets all state, keeps the opened
 * descriptor, and for .xlsx loads the sheet targets, shared texts and date styles that every later
 * read of a sheet uses. read collects one sheet into a Grid keyed by 1-based row, and finishSheet
 * turns its first row into column names, drops empty rows and marks numeric columns. Memory is
 * estimated as it is taken, with per-row, per-cell and per-text costs, and refused past
 * MaxHeldBytes.
 */
#include "platform/spreadsheet/sheet_reader.h"

#include "platform/files/safe_files.h"
#include "platform/spreadsheet/biff8.h"
#include "platform/zip/zip_part.h"

#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <unistd.h>

namespace spreadsheet
{

namespace
{

// Exclusive bound on a 0-based column index in readXlsx: a cell whose reference gives this column
// or a higher one fails the whole sheet.
constexpr int MaxColumns = 16384;

// What a row, a cell and a shared text take in memory besides their characters (two bytes
// each), with the slack of the lists that hold them, as measured: a sheet of one-character cells
// takes some 100 bytes a cell, six times its XML.
constexpr qint64 kByteRiga = 160;
// Charged for every cell read; a cell that is not a shared text also pays two bytes per character,
// so a number cell shown as "abc" counts 100 + 6 = 106.
constexpr qint64 kByteCella = 100;
// A shared text: its place in the list, three times over (the list's spare room, and the old and
// the new array while it grows); a text that is not empty, its own block too. A list of one-letter
// texts just under the bound takes some 110 MB (file_memory_bench).
constexpr qint64 kByteTesto = 72;
// Added only for a non-empty shared text, on top of kByteTesto and two bytes a character: "ab"
// counts 72 + 40 + 4 = 116, an empty text just 72.
constexpr qint64 kByteBloccoTesto = 40;

// What the user can do about a package that does not read.
const QString kDanneggiato = QStringLiteral("il file è danneggiato: aprirlo con Excel e salvarlo di nuovo");

// An invalid date gives an empty string, which Row::set treats as no cell at all.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// True for the texts numberText can produce: "-12,5" and "7" match; "1.5", "1e3", " 7" and "" do
// not.
bool numberLike(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(,\\d+)?$"));
    return re.match(text).hasMatch();
}

// Cells by row number, each row sparse.
using Grid = QMap<int, Row>;

// Column names as the original provider gave them; rows without a value are left out.
void finishSheet(Sheet &sheet, Grid &grid)
{
    // No rows at all leaves the sheet with no columns and no rows.
    if (grid.isEmpty())
        return;
    // The first row present is the header, even when it is not row 1.
    const Row header = grid.begin().value();
    // The header is taken out of the grid so it is neither a data row nor weighed in the numeric
    // test.
    grid.erase(grid.begin());
    // Width is one past the highest column in the header or in any row; a row's cells are kept
    // sorted by Row::set, so its last cell has its highest column. Header cells at 0 and 2 and a
    // row ending at 4 give width 5.
    int width = 0;
    for (const auto &c : header.cells())
        width = std::max(width, c.first + 1);
    for (auto it = grid.cbegin(); it != grid.cend(); ++it)
        if (!it->cells().isEmpty())
            width = std::max(width, it->cells().constLast().first + 1);
    sheet.columns.reserve(width);
    // Names are trimmed and '.' becomes '#'; a blank name becomes "F" with the 1-based column, so
    // a blank fourth column is "F4". Duplicate names are kept as they are.
    for (int c = 0; c < width; ++c) {
        QString n = header.value(c).trimmed();
        n.replace(QLatin1Char('.'), QLatin1Char('#'));
        sheet.columns << (n.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : n);
    }
    sheet.numeric = QVector<bool>(width, true);
    QVector<bool> seen(width, false);
    // Every row is erased once handled, the dropped ones too, since continue goes through the
    // erasing step; memory is given back as the sheet fills.
    for (auto it = grid.begin(); it != grid.end(); it = grid.erase(it)) {
        bool empty = true;
        for (const auto &c : it->cells())
            empty = empty && c.second.trimmed().isEmpty();
        // A row whose cells are all blank or whitespace is dropped; sourceRows keeps each kept
        // row's grid key, so data rows map back to the file's rows.
        if (empty)
            continue;
        for (const auto &[c, t] : it->cells()) {
            seen[c] = true;
            // A column stays numeric only while every non-empty cell it has in the kept rows
            // matches numberLike.
            sheet.numeric[c] = sheet.numeric[c] && numberLike(t);
        }
        sheet.rows << std::move(it.value());
        sheet.sourceRows << it.key();
    }
    // A column with no cell in any kept row is not numeric, though it started as true.
    for (int c = 0; c < width; ++c)
        sheet.numeric[c] = sheet.numeric[c] && seen[c];
}

// "B12" -> column 1 (0-based); -1 when malformed.
int columnOf(QStringView ref)
{
    // Letters are read as base 26 with A as 1, then made 0-based: "B12" gives 1, "AA1" gives 26.
    // Reading stops at the first non-letter; lower case letters, no letters, or more than three
    // letters give -1, and what follows the letters is not checked.
    int c = 0;
    int letters = 0;
    for (QChar ch : ref) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) {
            c = c * 26 + (ch.unicode() - 'A' + 1);
            if (++letters > 3)
                return -1;
        } else
            break;
    }
    return letters == 0 ? -1 : c - 1;
}

bool dateFormat(const QString &code)
{
    // Quoted literals, bracketed sections and backslash-escaped characters are removed first, so
    // their letters cannot make a format a date; then d or y in either case, or three or more
    // lower case m, mean a date. "mm:ss" is not a date, "mmm yyyy" is.
    QString f = code;
    f.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    return f.contains(QRegularExpression(QStringLiteral("[dDyY]|m{3,}")));
}

} // namespace

// A text's place in the list is its column; empty texts are skipped, so cells come out in
// ascending column order.
Row::Row(const QStringList &texts)
{
    for (int c = 0; c < texts.size(); ++c)
        if (!texts[c].isEmpty())
            m_cells.append({c, texts[c]});
}

// Binary search over the cells sorted by column; a column without a cell gives a null QString.
QString Row::value(int column) const
{
    const auto it = std::lower_bound(m_cells.cbegin(), m_cells.cend(), column,
                                     [](const std::pair<int, QString> &c, int k) { return c.first < k; });
    return it != m_cells.cend() && it->first == column ? it->second : QString();
}

// Keeps cells sorted with at most one per column; an empty text removes an existing cell and never
// adds one, so no cell holds an empty text.
void Row::set(int column, const QString &text)
{
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                               [](const std::pair<int, QString> &c, int k) { return c.first < k; });
    if (it != m_cells.end() && it->first == column) {
        if (text.isEmpty())
            m_cells.erase(it);
        else
            it->second = text;
    } else if (!text.isEmpty()) {
        m_cells.insert(it, {column, text});
    }
}

// First column whose name equals the given one ignoring case; -1 when none does.
int Sheet::column(const QString &name) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Non-finite values give an empty string. Integral values below 1e15 in magnitude print as
// integers (3.0 gives "3"); others print with ten decimals, lose trailing zeros and the point, and
// take a decimal comma: 2.5 gives "2.5000000000", then "2,5".
QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString t = QString::number(value, 'f', 10);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// mostUnpacked bounds both the declared unpacked size of the package's XML and each part opened.
SheetReader::SheetReader(qint64 mostUnpacked) : m_mostUnpacked(mostUnpacked) {}
SheetReader::~SheetReader() = default;

// Stores the reason and returns false, so callers can write return fail(...).
bool SheetReader::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

// Every member is reset first, so one reader can be reopened on another file; no trace of a
// previous workbook survives a failed open.
bool SheetReader::open(const QString &fileName)
{
    m_xls.reset();
    m_file = fileName;
    m_names.clear();
    m_ownNames.clear();
    m_targets.clear();
    m_shared.clear();
    m_sharedHeld = 0;
    m_dateStyles.clear();
    m_error.clear();
    m_descriptor.reset();
    // Opened once, without waiting, and checked on its descriptor; every later read of the
    // workbook reads that descriptor, never the name again, and is checked after it.
    m_folder = std::make_unique<files::Folder>(fileName);
    QFile file(fileName);
    QString why;
    if (!files::openToRead(file, *m_folder, &why))
        return fail(why);
    if (file.size() > MaxFileBytes)
        return fail(QStringLiteral("file oltre i 50 MB"));
    char head[2] = {};
    // pread looks at offset 0 without moving the file position; without a handle the first two
    // bytes are peeked instead.
    const bool zip = file.handle() >= 0
                         ? ::pread(file.handle(), head, 2, 0) == 2 && head[0] == 'P' && head[1] == 'K'
                         : file.peek(2) == "PK";
    if (zip) {
        // The handle is duplicated before the QFile closes, so every later read of the package
        // uses this same opened file.
        if (file.handle() >= 0)
            m_descriptor = std::make_unique<Descriptor>(::dup(file.handle()));
        file.close();
        if (!openXlsx() || !readAlone())
            return false;
    } else {
        QByteArray bytes;
        // The .xls path reads the whole file into memory, bounded by MaxFileBytes, and checks it
        // with files::readAlone before the handle is closed.
        if (!files::readOpen(file, MaxFileBytes, bytes, &why))
            return fail(why);
        if (!files::readAlone(*m_folder, file.handle(), &why))
            return fail(why);
        file.close();
        auto book = std::make_unique<biff8::Workbook>();
        if (!book->open(bytes))
            return fail(
                QStringLiteral("il file non è una cartella di lavoro leggibile (%1)").arg(book->error()));
        m_ownNames = book->sheetNames();
        m_xls = std::move(book);
    }
    // m_names is the case-insensitive sorted list for the user, stable so names equal ignoring
    // case keep workbook order; m_ownNames keeps workbook order, whose index addresses m_targets
    // and the biff8 sheets.
    m_names = m_ownNames;
    std::stable_sort(m_names.begin(), m_names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (m_names.isEmpty())
        return fail(QStringLiteral("la cartella di lavoro non ha fogli"));
    return true;
}

bool SheetReader::read(const QString &sheetName, Sheet &sheet)
{
    sheet = Sheet();
    sheet.name = sheetName;
    // The name must match a workbook name exactly, case included.
    const int index = int(m_ownNames.indexOf(sheetName));
    if (index < 0)
        return fail(QStringLiteral("\"%1\" non trovato").arg(sheetName));
    const bool ok = m_xls ? readXls(index, sheet) : readXlsx(index, sheet) && readAlone();
    // On failure the sheet is emptied again and the reason is prefixed with the quoted sheet name.
    if (!ok) {
        sheet = Sheet();
        m_error = QStringLiteral("\"%1\": %2").arg(sheetName, m_error);
    }
    return ok;
}

// Passes when there is no kept descriptor, as on the .xls path; when the check fails, the reader
// drops its .xls workbook and its sorted names.
bool SheetReader::readAlone()
{
    QString why;
    if (!m_descriptor || files::readAlone(*m_folder, m_descriptor->fd, &why))
        return true;
    m_xls.reset();
    m_names.clear();
    return fail(why);
}

bool SheetReader::readXls(int index, Sheet &sheet)
{
    Grid grid;
    const bool ok = m_xls->readSheet(
        index, [&](int row, int column, const QString &text) { grid[row + 1].set(column, text); });
    if (!ok)
        return fail(m_xls->error() + QStringLiteral("; ") + kDanneggiato);
    finishSheet(sheet, grid);
    return true;
}

namespace
{

// Why a part's XML did not read, with its line.
QString erroreParte(const QXmlStreamReader &x, const QuaZipFile &part)
{
    // A zip error comes first, since a damaged stream also shows up as broken XML.
    const QString nome = part.getActualFileName();
    if (part.getZipError() != 0)
        return QStringLiteral("parte %1 danneggiata; %2").arg(nome, kDanneggiato);
    return zippart::xmlError(x, nome) + QStringLiteral("; ") + kDanneggiato;
}

// Refused while read, before the memory it would take: no list that can be read holds as much.
QString troppiDati()
{
    // The bound is shown in whole MB, by integer division.
    return QStringLiteral(
               "la cartella di lavoro contiene più dati di quanti se ne possano leggere (oltre %1 MB "
               "in memoria): non è un elenco che si possa leggere")
        .arg(SheetReader::MaxHeldBytes / zippart::MB);
}

QString attribute(const QXmlStreamReader &x, const char *name)
{
    return x.attributes().value(QLatin1String(name)).toString();
}

// "worksheets/sheet1.xml" relative to xl/, or an absolute "/xl/..." part name.
QString partName(const QString &target)
{
    // "/xl/worksheets/a.xml" becomes "xl/worksheets/a.xml"; "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

SheetReader::Descriptor::~Descriptor()
{
    // Only a valid descriptor is closed.
    if (fd >= 0)
        ::close(fd);
}

std::unique_ptr<QFile> SheetReader::workbook() const
{
    // A copy of the descriptor for each read: the zip layer closes the device it is given.
    auto file = std::make_unique<QFile>(m_file);
    // When the duplicate cannot be opened it is closed here, and the QFile is returned unopened; a
    // shared offset is why it is rewound to 0 before use.
    const int fd = m_descriptor && m_descriptor->fd >= 0 ? ::dup(m_descriptor->fd) : -1;
    if (fd >= 0 && !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
    if (fd >= 0 && file->isOpen())
        file->seek(0);
    return file;
}

bool SheetReader::openXlsx()
{
    const std::unique_ptr<QFile> file = workbook();
    QuaZip zip(file.get());
    zippart::DeclaredBytes dichiarati;
    if (!zip.open(QuaZip::mdUnzip) || !zippart::declaredBytes(zip, dichiarati))
        return fail(QStringLiteral(
            "il file non è una cartella di lavoro leggibile: salvarlo da Excel come .xlsx o .xls"));
    // Refused before anything is unpacked: a sheet is read with the parts it shares with the
    // others, so the parts are held to the bound together.
    if (dichiarati.xmlUnpacked > m_mostUnpacked)
        return fail(QStringLiteral("la cartella di lavoro supera i %1 MB una volta estratta: non è un "
                                   "elenco che si possa leggere")
                        .arg(m_mostUnpacked / zippart::MB));
    // The r:id of each sheet, kept in the same order as m_ownNames; the attribute is matched by
    // its local name "id" whatever its prefix.
    QStringList ids;
    {
        const auto part = zippart::openPart(zip, QStringLiteral("xl/workbook.xml"), m_mostUnpacked, m_error);
        if (!part)
            return fail(QStringLiteral("il file non è una cartella di lavoro leggibile (%1)").arg(m_error));
        QXmlStreamReader x(part.get());
        while (!x.atEnd() && !x.hasError()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                m_ownNames << attribute(x, "name");
                QString id;
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                ids << id;
            } else if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
                const QString d = attribute(x, "date1904");
                m_date1904 = d == QLatin1String("1") || d == QLatin1String("true");
            }
        }
        if (x.hasError())
            return fail(erroreParte(x, *part));
    }
    // A part the workbook may do without: null when absent, and also, with the reason in
    // m_error, when present but not to be read.
    const auto partFacoltativa = [&](const QString &nome) -> std::unique_ptr<QuaZipFile> {
        // Once any optional part has left a reason in m_error, no later one is opened, and the
        // final return reports that reason as failure.
        if (!m_error.isEmpty() || !zip.setCurrentFile(nome, QuaZip::csInsensitive))
            return nullptr;
        auto part = zippart::openCurrentPart(zip, m_mostUnpacked, m_error);
        if (!part)
            m_error += QStringLiteral("; ") + kDanneggiato;
        return part;
    };
    // Clears whatever openPart left in m_error, because partFacoltativa takes any text there as an
    // earlier failure.
    m_error.clear();
    QMap<QString, QString> targets;
    if (const auto part = partFacoltativa(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader x(part.get());
        while (!x.atEnd() && !x.hasError()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                targets.insert(attribute(x, "Id"), attribute(x, "Target"));
        }
        if (x.hasError())
            return fail(erroreParte(x, *part));
    }
    // A sheet whose id has no relationship falls back to its position: the third sheet reads
    // worksheets/sheet3.xml.
    for (int i = 0; i < ids.size(); ++i)
        m_targets << partName(targets.value(ids[i], QStringLiteral("worksheets/sheet%1.xml").arg(i + 1)));

    if (const auto part = partFacoltativa(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(part.get());
        QString current;
        bool inSi = false;
        while (!x.atEnd() && !x.hasError()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                // Every t inside one si is appended, so the runs of a rich text form one string.
                current += x.readElementText();
            } else if (x.isStartElement() && x.name() == QLatin1String("rPh")) {
                x.skipCurrentElement(); // phonetic hints are no part of the text
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                m_shared << current;
                // Each shared text is charged as it is added, so a huge list is refused while it
                // is read, not after.
                m_sharedHeld += kByteTesto + (current.isEmpty() ? 0 : kByteBloccoTesto + 2 * current.size());
                if (m_sharedHeld > MaxHeldBytes)
                    return fail(troppiDati());
                inSi = false;
            }
        }
        if (x.hasError())
            return fail(erroreParte(x, *part));
    }
    if (const auto part = partFacoltativa(QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader x(part.get());
        QMap<int, bool> customDates;
        bool inXfs = false;
        while (!x.atEnd() && !x.hasError()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                customDates.insert(attribute(x, "numFmtId").toInt(), dateFormat(attribute(x, "formatCode")));
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const int id = attribute(x, "numFmtId").toInt();
                // Built-in ids 14 to 17 and 22 count as dates unless a custom format with the same
                // id says otherwise; only xf inside cellXfs are listed, so a cell's s attribute
                // indexes this list.
                const bool builtinDate = (id >= 14 && id <= 17) || id == 22;
                m_dateStyles << (customDates.contains(id) ? customDates.value(id) : builtinDate);
            }
        }
        if (x.hasError())
            return fail(erroreParte(x, *part));
    }
    return m_error.isEmpty();
}

namespace
{

// The rows and cells a worksheet part holds, counted on its bytes as they unpack (nothing is
// kept): what they would take is known before any is read. False when the part does not unpack.
bool countCells(QIODevice &part, qint64 &rows, qint64 &cells)
{
    rows = cells = 0;
    QByteArray tail;
    for (;;) {
        // A read that returns nothing ends the count: true when the part is at its end, false when
        // it failed.
        const QByteArray chunk = part.read(1024 * 1024);
        if (chunk.isEmpty())
            return part.atEnd();
        const QByteArray text = tail + chunk;
        // A '<' in the last four bytes is not examined here; it reaches the next round through
        // tail and is counted once there.
        for (qsizetype at = text.indexOf('<'); at >= 0 && at + 4 < text.size();
             at = text.indexOf('<', at + 1)) {
            // "<c" counts only when followed by a space, '>', '/' or a line break, so "<cols" and
            // "<col" are not cells.
            const char next = text.at(at + 2);
            const bool word =
                next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r';
            if (text.at(at + 1) == 'c' && word)
                ++cells;
            else if (text.mid(at + 1, 3) == "row" && QByteArrayView(" >/\t\n\r").contains(text.at(at + 4)))
                ++rows;
        }
        tail = text.right(4); // where a name may go on in the next chunk
    }
}

} // namespace

bool SheetReader::readXlsx(int index, Sheet &sheet)
{
    const std::unique_ptr<QFile> file = workbook();
    QuaZip zip(file.get());
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("il file non è una cartella di lavoro leggibile"));
    // Refused before it is read when its cells alone would take more than the bound.
    {
        // The part is counted on a first opening and parsed on a second, because counting consumes
        // its stream.
        const auto counted = zippart::openPart(zip, m_targets.value(index), m_mostUnpacked, m_error);
        qint64 rows = 0, cells = 0;
        if (!counted || !countCells(*counted, rows, cells))
            return fail((m_error.isEmpty()
                             ? QStringLiteral("parte %1 danneggiata").arg(m_targets.value(index))
                             : m_error) +
                        QStringLiteral("; ") + kDanneggiato);
        // Checked before parsing: 1000 rows with 10000 cells add 160000 + 1000000 bytes to the
        // shared texts held.
        if (m_sharedHeld + rows * kByteRiga + cells * kByteCella > MaxHeldBytes)
            return fail(troppiDati());
    }
    const auto part = zippart::openPart(zip, m_targets.value(index), m_mostUnpacked, m_error);
    if (!part)
        return fail(m_error + QStringLiteral("; ") + kDanneggiato);
    QXmlStreamReader x(part.get());
    Grid grid;
    // Starts from the shared texts, which stay held while any sheet is read.
    qint64 tenuti = m_sharedHeld;
    int ultimaRiga = 0;
    int row = 0;
    int nextColumn = 0;
    while (!x.atEnd() && !x.hasError()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const int r = attribute(x, "r").toInt();
            // The 1-based r attribute is used when positive; otherwise the row follows the
            // previous one. Cells without a reference then restart at column 0.
            row = r > 0 ? r : row + 1;
            nextColumn = 0;
        } else if (x.name() == QLatin1String("c")) {
            const QString ref = attribute(x, "r");
            // A cell without a reference takes the column after the previous cell of its row.
            int column = ref.isEmpty() ? nextColumn : columnOf(ref);
            if (column < 0 || column >= MaxColumns)
                return fail(
                    QStringLiteral("riga %1 della parte %2: riferimento di cella \"%3\" non valido; %4")
                        .arg(x.lineNumber())
                        .arg(part->getActualFileName(), ref.left(40), kDanneggiato));
            nextColumn = column + 1;
            const QString type = attribute(x, "t");
            const int style = attribute(x, "s").toInt();
            QString value;
            QString inlineText;
            bool formula = false;
            bool withValue = false;
            // Reads up to the cell's end; readElementText consumes the end of each v or t it
            // reads.
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd() && !x.hasError()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    withValue = true;
                } else if (x.isStartElement() && x.name() == QLatin1String("t"))
                    inlineText += x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("f"))
                    formula = true;
            }
            if (formula && !withValue)
                sheet.formulasWithoutValue << std::pair{row, column};
            QString t;
            if (type == QLatin1String("s"))
                t = m_shared.value(value.toInt());
            else if (type == QLatin1String("inlineStr"))
                t = inlineText;
            else if (type == QLatin1String("str") || type == QLatin1String("e"))
                t = value;
            else if (type == QLatin1String("b"))
                t = value == QLatin1String("1") ? QStringLiteral("Vero") : QStringLiteral("Falso");
            else if (!value.isEmpty()) {
                bool ok = false;
                const double v = value.toDouble(&ok);
                if (ok && style < m_dateStyles.size() && m_dateStyles[style])
                    t = dateText(QDate(m_date1904 ? 1904 : 1899, m_date1904 ? 1 : 12, m_date1904 ? 1 : 30)
                                     .addDays(static_cast<qint64>(std::floor(v))));
                else
                    t = ok ? numberText(v) : value;
            }
            // A shared text is held once, however many cells show it.
            tenuti += kByteCella + (type == QLatin1String("s") ? 0 : 2 * t.size());
            // A row is charged once, when its first cell is read, as long as its cells follow one
            // another in the part.
            if (row != ultimaRiga) {
                tenuti += kByteRiga;
                ultimaRiga = row;
            }
            if (tenuti > MaxHeldBytes)
                return fail(troppiDati());
            grid[row].set(column, t);
        }
    }
    if (x.hasError())
        return fail(erroreParte(x, *part));
    part->close(); // checks the part's checksum
    // A bad checksum only shows after the whole part has been read, so the parsed grid is
    // discarded here.
    if (part->getZipError() != 0)
        return fail(QStringLiteral("parte %1 danneggiata; %2").arg(m_targets.value(index), kDanneggiato));
    finishSheet(sheet, grid);
    return true;
}

} // namespace spreadsheet
