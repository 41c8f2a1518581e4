#include "platform/spreadsheet/sheet_reader.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace spreadsheet
{

namespace
{

// The unpacked size of one part of an .xlsx that we accept (a zip bomb stops here).
constexpr qint64 MaxPartBytes = 200LL * 1024 * 1024;
constexpr int MaxColumns = 16384;

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

bool numberLike(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(,\\d+)?$"));
    return re.match(text).hasMatch();
}

// Column names as the original provider gave them.
void finishSheet(Sheet &sheet, QList<QStringList> &grid, QList<int> &gridRows)
{
    if (grid.isEmpty())
        return;
    QStringList header = grid.takeFirst();
    gridRows.removeFirst();
    int width = int(header.size());
    for (const QStringList &r : std::as_const(grid))
        width = std::max(width, int(r.size()));
    for (int c = 0; c < width; ++c) {
        QString n = c < header.size() ? header[c].trimmed() : QString();
        n.replace(QLatin1Char('.'), QLatin1Char('#'));
        sheet.columns << (n.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : n);
    }
    sheet.numeric = QVector<bool>(width, true);
    QVector<bool> seen(width, false);
    for (int i = 0; i < grid.size(); ++i) {
        QStringList r = grid[i];
        bool empty = true;
        for (const QString &t : std::as_const(r))
            empty = empty && t.trimmed().isEmpty();
        if (empty)
            continue;
        while (r.size() < width)
            r << QString();
        for (int c = 0; c < width; ++c)
            if (!r[c].isEmpty()) {
                seen[c] = true;
                sheet.numeric[c] = sheet.numeric[c] && numberLike(r[c]);
            }
        sheet.rows << r;
        sheet.sourceRows << gridRows[i];
    }
    for (int c = 0; c < width; ++c)
        sheet.numeric[c] = sheet.numeric[c] && seen[c];
}

void put(QList<QStringList> &grid, QList<int> &gridRows, int row, int column, const QString &text)
{
    // rows arrive in order; a new row starts a new line of the grid
    if (gridRows.isEmpty() || gridRows.last() != row) {
        grid.append(QStringList());
        gridRows.append(row);
    }
    QStringList &r = grid.last();
    while (r.size() <= column)
        r << QString();
    r[column] = text;
}

// "B12" -> column 1 (0-based); -1 when malformed.
int columnOf(QStringView ref)
{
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
    QString f = code;
    f.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    return f.contains(QRegularExpression(QStringLiteral("[dDyY]|m{3,}")));
}

} // namespace

int Sheet::column(const QString &name) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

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

SheetReader::~SheetReader()
{
    if (m_xls)
        freexl_close(m_xls);
}

bool SheetReader::open(const QString &fileName)
{
    if (m_xls) {
        freexl_close(m_xls);
        m_xls = nullptr;
    }
    m_file = fileName;
    m_names.clear();
    m_ownNames.clear();
    m_targets.clear();
    m_shared.clear();
    m_dateStyles.clear();
    m_error.clear();
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        m_error = QStringLiteral("file non trovato");
        return false;
    }
    if (info.size() > MaxFileBytes) {
        m_error = QStringLiteral("file oltre i 50 MB");
        return false;
    }
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        m_error = probe.errorString();
        return false;
    }
    const QByteArray head = probe.read(4);
    probe.close();
    if (head.startsWith("PK")) {
        if (!openXlsx())
            return false;
    } else {
        const void *handle = nullptr;
        if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK) {
            if (handle)
                freexl_close(handle);
            m_error = QStringLiteral("il file non è una cartella di lavoro leggibile");
            return false;
        }
        m_xls = handle;
        unsigned int count = 0;
        freexl_get_info(m_xls, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            freexl_get_worksheet_name(m_xls, static_cast<unsigned short>(i), &name);
            m_ownNames << QString::fromUtf8(name ? name : "");
        }
    }
    m_names = m_ownNames;
    std::stable_sort(m_names.begin(), m_names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (m_names.isEmpty()) {
        m_error = QStringLiteral("la cartella di lavoro non ha fogli");
        return false;
    }
    return true;
}

bool SheetReader::read(const QString &sheetName, Sheet &sheet)
{
    sheet = Sheet();
    sheet.name = sheetName;
    const int index = int(m_ownNames.indexOf(sheetName));
    if (index < 0) {
        m_error = QStringLiteral("foglio \"%1\" non trovato").arg(sheetName);
        return false;
    }
    return m_xls ? readXls(index, sheet) : readXlsx(index, sheet);
}

bool SheetReader::readXls(int index, Sheet &sheet)
{
    if (freexl_select_active_worksheet(m_xls, static_cast<unsigned short>(index)) != FREEXL_OK) {
        m_error = QStringLiteral("foglio illeggibile");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(m_xls, &rows, &columns) != FREEXL_OK) {
        m_error = QStringLiteral("foglio illeggibile");
        return false;
    }
    QList<QStringList> grid;
    QList<int> gridRows;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList line;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_xls, r, c, &v) != FREEXL_OK) {
                m_error = QStringLiteral("cella illeggibile alla riga %1").arg(r + 1);
                return false;
            }
            QString t;
            switch (v.type) {
            case FREEXL_CELL_INT:
                t = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                t = numberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                t = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                t = dateText(QDate::fromString(QString::fromLatin1(v.value.text_value).left(10),
                                               QStringLiteral("yyyy-MM-dd")));
                break;
            case FREEXL_CELL_TIME:
                t = QString::fromLatin1(v.value.text_value);
                break;
            default:
                break;
            }
            line << t;
        }
        grid << line;
        gridRows << int(r + 1);
    }
    finishSheet(sheet, grid, gridRows);
    return true;
}

namespace
{

// One part of the package, unpacked; empty with an error when missing or too large.
bool readPart(QuaZip &zip, const QString &name, QByteArray &bytes, QString &error)
{
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive)) {
        error = QStringLiteral("parte %1 mancante").arg(name);
        return false;
    }
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > MaxPartBytes) {
        error = QStringLiteral("parte %1 troppo grande").arg(name);
        return false;
    }
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("parte %1 illeggibile").arg(name);
        return false;
    }
    bytes = f.read(MaxPartBytes + 1);
    if (bytes.size() > MaxPartBytes) {
        error = QStringLiteral("parte %1 troppo grande").arg(name);
        return false;
    }
    return true;
}

QString attribute(const QXmlStreamReader &x, const char *name)
{
    return x.attributes().value(QLatin1String(name)).toString();
}

// "worksheets/sheet1.xml" relative to xl/, or an absolute "/xl/..." part name.
QString partName(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

bool SheetReader::openXlsx()
{
    QuaZip zip(m_file);
    if (!zip.open(QuaZip::mdUnzip)) {
        m_error = QStringLiteral("il file non è una cartella di lavoro leggibile");
        return false;
    }
    QByteArray bytes;
    if (!readPart(zip, QStringLiteral("xl/workbook.xml"), bytes, m_error)) {
        m_error = QStringLiteral("il file non è una cartella di lavoro leggibile (%1)").arg(m_error);
        return false;
    }
    QStringList ids;
    {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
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
        if (x.hasError()) {
            m_error = QStringLiteral("workbook.xml non valido: %1").arg(x.errorString());
            return false;
        }
    }
    QMap<QString, QString> targets;
    if (readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), bytes, m_error)) {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                targets.insert(attribute(x, "Id"), attribute(x, "Target"));
        }
    }
    for (int i = 0; i < ids.size(); ++i)
        m_targets << partName(targets.value(ids[i], QStringLiteral("worksheets/sheet%1.xml").arg(i + 1)));

    if (readPart(zip, QStringLiteral("xl/sharedStrings.xml"), bytes, m_error)) {
        QXmlStreamReader x(bytes);
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isStartElement() && x.name() == QLatin1String("rPh")) {
                x.skipCurrentElement(); // phonetic hints are no part of the text
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                m_shared << current;
                inSi = false;
            }
        }
    }
    if (readPart(zip, QStringLiteral("xl/styles.xml"), bytes, m_error)) {
        QXmlStreamReader x(bytes);
        QMap<int, bool> customDates;
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                customDates.insert(attribute(x, "numFmtId").toInt(), dateFormat(attribute(x, "formatCode")));
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const int id = attribute(x, "numFmtId").toInt();
                const bool builtinDate = (id >= 14 && id <= 17) || id == 22;
                m_dateStyles << (customDates.contains(id) ? customDates.value(id) : builtinDate);
            }
        }
    }
    m_error.clear();
    return true;
}

bool SheetReader::readXlsx(int index, Sheet &sheet)
{
    QuaZip zip(m_file);
    QByteArray bytes;
    if (!zip.open(QuaZip::mdUnzip) || !readPart(zip, m_targets.value(index), bytes, m_error))
        return false;
    QXmlStreamReader x(bytes);
    QList<QStringList> grid;
    QList<int> gridRows;
    int row = 0;
    int nextColumn = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const int r = attribute(x, "r").toInt();
            row = r > 0 ? r : row + 1;
            nextColumn = 0;
        } else if (x.name() == QLatin1String("c")) {
            const QString ref = attribute(x, "r");
            int column = ref.isEmpty() ? nextColumn : columnOf(ref);
            if (column < 0 || column >= MaxColumns) {
                m_error = QStringLiteral("cella %1 non valida").arg(ref);
                return false;
            }
            nextColumn = column + 1;
            const QString type = attribute(x, "t");
            const int style = attribute(x, "s").toInt();
            QString value;
            QString inlineText;
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("t"))
                    inlineText += x.readElementText();
            }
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
            put(grid, gridRows, row, column, t);
        }
    }
    if (x.hasError()) {
        m_error = QStringLiteral("foglio non valido: %1").arg(x.errorString());
        return false;
    }
    // The first row present is the header, even when it is not row 1.
    finishSheet(sheet, grid, gridRows);
    return true;
}

} // namespace spreadsheet
