/*
 * Writes one-sheet .xlsx workbooks through libxlsxwriter, which is loaded once into a link-map
 * namespace of its own and reached only through the function pointers in Xlsx. open() creates the
 * output file and a private working folder, and has the library build its workbook in that folder.
 * The write calls add cells to the single worksheet in Arial 10, with dates in a dd/mm/yyyy
 * format. close() has the library finish its file, then copies it in 1 MB reads into the output
 * file and commits it. Cell writes do nothing until open() succeeds, and exportModel runs this
 * sequence for a whole table model.
 */
#include "platform/spreadsheet/xlsx_writer.h"

#include "platform/files/safe_files.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QMetaType>
#include <cmath>
#include <dlfcn.h>
#include <xlsxwriter.h>

namespace spreadsheet
{

namespace
{

// libxlsxwriter zips through the system minizip, while QuaZip exports a minizip of its own with
// the same symbol names and other arguments: in one namespace libxlsxwriter's calls would land
// in QuaZip's and crash. The writer is therefore loaded into a link-map namespace of its own.
struct Xlsx {
    // Each pointer takes its type from the header's own declaration, so calls through it are
    // checked against the header the program was built with. It stays null until it is resolved.
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    // Empty when every symbol was found. Otherwise it holds dlerror()'s text or the name of the
    // first symbol that was missing.
    QString error;
};

// Only the first missing name is kept, because error is written only while it is empty. The later
// pointers are still assigned, null or not.
template <class F> void resolve(void *library, const char *name, F &function, QString &error)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function && error.isEmpty())
        error = QString::fromLatin1(name);
}

const Xlsx &xlsx()
{
    // A function-local static is built once, on first use, so the library is loaded once per
    // process. A failed load is kept as well: every later open() reports the same error without
    // trying again.
    static const Xlsx api = [] {
        Xlsx a;
        // LM_ID_NEWLM gives the library a fresh namespace, so its minizip dependency binds there
        // and not to QuaZip's. RTLD_NOW resolves everything at load, so a missing symbol fails
        // here and not in the middle of a write.
        void *library = dlmopen(LM_ID_NEWLM, "libxlsxwriter.so." LXW_SOVERSION, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            a.error = QString::fromLocal8Bit(dlerror());
            return a;
        }
        resolve(library, "workbook_new", a.workbook_new, a.error);
        resolve(library, "workbook_add_worksheet", a.workbook_add_worksheet, a.error);
        resolve(library, "workbook_add_format", a.workbook_add_format, a.error);
        resolve(library, "workbook_close", a.workbook_close, a.error);
        resolve(library, "format_set_font_name", a.format_set_font_name, a.error);
        resolve(library, "format_set_font_size", a.format_set_font_size, a.error);
        resolve(library, "format_set_num_format", a.format_set_num_format, a.error);
        resolve(library, "worksheet_write_string", a.worksheet_write_string, a.error);
        resolve(library, "worksheet_write_number", a.worksheet_write_number, a.error);
        resolve(library, "worksheet_write_datetime", a.worksheet_write_datetime, a.error);
        resolve(library, "lxw_strerror", a.lxw_strerror, a.error);
        return a;
    }();
    return api;
}

std::function<void(const QString &)> &logSink()
{
    // An empty std::function means no sink has been set, and writeLog falls back to qWarning.
    static std::function<void(const QString &)> sink;
    return sink;
}

void writeLog(const QString &line)
{
    if (logSink())
        logSink()(line);
    else
        qWarning().noquote() << line;
}

// The name of a cell as the spreadsheet shows it ("B12").
QString cellName(int row, int column)
{
    QString letters;
    // Bijective base 26. For column 27 (0-based), c=28 gives 'B', then c=1 gives 'A', then c=0
    // stops, so the letters are "AB". Row 11 then makes "AB12".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

// Setting an empty function sends lines back to qWarning.
void setLogSink(std::function<void(const QString &)> sink)
{
    logSink() = std::move(sink);
}

XlsxWriter::XlsxWriter() = default;

XlsxWriter::~XlsxWriter()
{
    close();
}

bool XlsxWriter::open(const QString &fileName, const QString &sheet)
{
    // The error is cleared after close(), so error() reflects only this open.
    close();
    m_error.clear();
    const Xlsx &x = xlsx();
    if (!x.error.isEmpty()) {
        m_error = QStringLiteral("Libreria libxlsxwriter non disponibile: ") + x.error;
        return false;
    }
    // The output file is opened now, so a path that cannot be created fails before any cell is
    // written. The library itself writes only inside the working folder.
    m_file = std::make_unique<files::NewFile>(fileName);
    m_work = std::make_unique<files::PrivateFolder>();
    if (!m_file->open() || !m_work->isValid()) {
        // If the file gives no reason, the failure is put down to the working folder.
        m_error = QStringLiteral("Impossibile creare il file %1: %2")
                      .arg(fileName, m_file->reason().isEmpty()
                                         ? QStringLiteral("cartella temporanea non disponibile")
                                         : m_file->reason());
        m_file.reset();
        m_work.reset();
        return false;
    }
    // The library gets the path of foglio.xlsx inside the working folder, encoded for the file
    // system by QFile::encodeName. close() later reads that same path back.
    m_book = x.workbook_new(QFile::encodeName(m_work->filePath(QStringLiteral("foglio.xlsx"))).constData());
    if (!m_book) {
        m_error = QStringLiteral("Impossibile creare il file ") + fileName;
        m_file.reset();
        m_work.reset();
        return false;
    }
    // The sheet name goes to the library as UTF-8. Both formats share the font, and only m_date
    // adds the number format that makes datetime cells show as dates.
    m_sheet = xlsx().workbook_add_worksheet(m_book, sheet.toUtf8().constData());
    m_text = xlsx().workbook_add_format(m_book);
    xlsx().format_set_font_name(m_text, "Arial");
    xlsx().format_set_font_size(m_text, 10);
    m_date = xlsx().workbook_add_format(m_book);
    xlsx().format_set_font_name(m_date, "Arial");
    xlsx().format_set_font_size(m_date, 10);
    xlsx().format_set_num_format(m_date, "dd/mm/yyyy");
    return true;
}

void XlsxWriter::writeText(int row, int column, const QString &text)
{
    if (!m_sheet)
        return;
    // The limit counts characters: a pair of surrogates is one.
    const QList<uint> ucs4 = text.toUcs4();
    // The limit is counted in code points. An emoji is two QChars but one char32_t here, so it
    // counts once.
    const QList<char32_t> characters(ucs4.cbegin(), ucs4.cend());
    if (characters.size() <= kMaxCellText) {
        xlsx().worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                      m_text);
        return;
    }
    // The text is cut at kMaxCellText code points, so a surrogate pair is never split.
    const QString cut = QString::fromUcs4(characters.constData(), kMaxCellText);
    writeLog(QStringLiteral("Foglio di calcolo: testo della cella %1 tagliato da %2 a %3 caratteri")
                 .arg(cellName(row, column))
                 .arg(characters.size())
                 .arg(kMaxCellText));
    xlsx().worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), cut.toUtf8().constData(),
                                  m_text);
}

void XlsxWriter::writeNumber(int row, int column, double value)
{
    if (m_sheet && std::isfinite(value))
        xlsx().worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_text);
}

void XlsxWriter::write(int row, int column, const QVariant &value)
{
    // An invalid or null QVariant leaves the cell empty.
    if (!m_sheet || !value.isValid() || value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        writeNumber(row, column, value.toDouble());
        break;
    case QMetaType::Bool:
        // A bool is written as the number 1 or 0.
        writeNumber(row, column, value.toBool() ? 1 : 0);
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A QDate converts to the start of its day, so the time fields are zero and the cell shows
        // only the date. Milliseconds are dropped.
        const QDateTime t = value.toDateTime();
        lxw_datetime d{t.date().year(), t.date().month(),  t.date().day(),
                       t.time().hour(), t.time().minute(), double(t.time().second())};
        xlsx().worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &d, m_date);
        break;
    }
    default:
        // Every other type, strings included, is written as its toString() text, under writeText's
        // length limit.
        writeText(row, column, value.toString());
    }
}

bool XlsxWriter::close()
{
    // With no book open, close() succeeds, so the destructor after a failed open() or an earlier
    // close() does nothing.
    if (!m_book)
        return true;
    const lxw_error rc = xlsx().workbook_close(m_book);
    // The pointers are cleared before rc is looked at, so a second close() returns at the check
    // above.
    m_book = nullptr;
    m_sheet = nullptr;
    m_text = m_date = nullptr;
    // Moving ownership into locals releases the file and the working folder on every return path
    // below.
    const std::unique_ptr<files::NewFile> file = std::move(m_file);
    const std::unique_ptr<files::PrivateFolder> work = std::move(m_work);
    if (rc != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(xlsx().lxw_strerror(rc));
        return false;
    }
    QFile book(work->filePath(QStringLiteral("foglio.xlsx")));
    bool ok = book.open(QIODevice::ReadOnly);
    // The book is copied in 1 MB reads. An empty read before atEnd() counts as a failure, and a
    // failed write stops the loop.
    while (ok && !book.atEnd()) {
        const QByteArray part = book.read(1024 * 1024);
        ok = !part.isEmpty() && file->write(part);
    }
    // The copy counts as saved only once commit() succeeds.
    if (!ok || !file->commit()) {
        m_error = QStringLiteral("Impossibile scrivere il file %1: %2")
                      .arg(file->fileName(),
                           file->reason().isEmpty() ? QStringLiteral("errore di scrittura") : file->reason());
        return false;
    }
    return true;
}

bool exportModel(QAbstractItemModel &model, const QString &fileName, QString *error)
{
    XlsxWriter writer;
    bool ok = writer.open(fileName);
    if (ok) {
        // Every lazy batch is fetched first, so rowCount() below covers the whole model.
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        const int columns = model.columnCount();
        for (int c = 0; c < columns; ++c)
            writer.writeText(0, c, model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                const QModelIndex cella = model.index(r, c);
                // The typed edit value is preferred. The display text is used where the model
                // gives no edit value for a cell.
                const QVariant valore = model.data(cella, Qt::EditRole);
                writer.write(r + 1, c, valore.isValid() ? valore : model.data(cella, Qt::DisplayRole));
            }
        ok = writer.close();
    }
    // The message may come from open() or from close().
    if (!ok && error)
        *error = writer.error();
    return ok;
}

} // namespace spreadsheet
