#pragma once
// Writes .xlsx spreadsheets (libxlsxwriter): cell by cell, or a whole table model as a grid
// with its header row. One sheet "Sheet1", Arial 10.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QAbstractItemModel;
namespace files
{
class NewFile;
class PrivateFolder;
} // namespace files
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace spreadsheet
{

class XlsxWriter
{
  public:
    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // Starts a new file (any open one is closed first); false when it cannot be created. The file
    // appears whole at close(), with the mode of its folder, never written through a link.
    bool open(const QString &fileName, const QString &sheet = QStringLiteral("Sheet1"));
    bool isOpen() const { return m_book != nullptr; }
    // Cells are 0-based. Numbers are written as numbers, dates as dates, anything else as text;
    // a null value leaves the cell empty.
    void write(int row, int column, const QVariant &value);
    // A text over the format's limit of 32,767 characters is cut to it and logged.
    void writeText(int row, int column, const QString &text);
    // NaN and infinity, which the format cannot hold, leave the cell empty.
    void writeNumber(int row, int column, double value);
    // Writes the file; false (with error()) when it cannot be saved.
    bool close();
    QString error() const { return m_error; }

  private:
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_text = nullptr;
    lxw_format *m_date = nullptr;
    // The library writes by name into a folder of the user's own; the whole book is then copied
    // into the file.
    std::unique_ptr<files::PrivateFolder> m_work;
    std::unique_ptr<files::NewFile> m_file;
    QString m_error;
};

// The cell limit of the format, in characters.
inline constexpr int kMaxCellText = 32767;

// Where the writer logs what it changed (a text cut to the cell limit); qWarning until the
// program sets one.
void setLogSink(std::function<void(const QString &line)> sink);

// The model's visible grid: its horizontal header on row 0, then every row (those a lazy model
// has not fetched yet too), each cell as its typed edit value: numbers, dates and texts. False
// (with the reason in error) when the file cannot be written.
bool exportModel(QAbstractItemModel &model, const QString &fileName, QString *error = nullptr);

} // namespace spreadsheet
