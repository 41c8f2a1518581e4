#pragma once
// Reads the worksheets of a workbook (.xls through our own bounds-checked reader, .xlsx through
// QuaZip and QXmlStreamReader) as a grid of texts: the first row gives the column names, the others
// the values. Rows keep only the cells that hold a value. A formula reads as its last computed
// value (a formula saved without one reads as empty and is listed). Whole numbers read without decimals or
// exponent (a 13-digit barcode stays whole), other numbers with the decimal comma, dates as dd/mm/yyyy. A "."
// in a column name reads as "#" ("VOL." is "VOL#"); an empty name reads as "F" + its column number. Rows with
// no value at all are left out.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

namespace files
{
class Folder;
}

namespace spreadsheet
{
namespace biff8
{
class Workbook;
}

// One row of a worksheet: only the cells that hold a text are kept, so a cell far to the right
// costs one entry, not the columns before it.
class Row
{
  public:
    Row() = default;
    Row(const QStringList &texts); // NOLINT: a row written out in full
    QString value(int column) const;
    QString operator[](int column) const { return value(column); }
    void set(int column, const QString &text);
    bool isEmpty() const { return m_cells.isEmpty(); }
    // The columns that hold a value, ascending, and their texts.
    const QList<std::pair<int, QString>> &cells() const { return m_cells; }

  private:
    QList<std::pair<int, QString>> m_cells;
};

struct Sheet {
    QString name;
    QStringList columns;
    QVector<bool> numeric; // a column whose values are all numbers
    QList<Row> rows;
    QList<int> sourceRows; // each row's number in the worksheet (1-based)
    // The cells (worksheet row, column) of formulas saved without their computed value: they
    // read as empty.
    QList<std::pair<int, int>> formulasWithoutValue;

    int column(const QString &name) const; // -1 when there is none
};

class SheetReader
{
  public:
    static constexpr qint64 MaxFileBytes = 50LL * 1024 * 1024;
    // What an .xlsx's XML parts may unpack to together, by default: a sheet of some thousand
    // rows (an adoption list) is well under it.
    static constexpr qint64 MaxUnpackedBytes = 10LL * 1024 * 1024;

    // What the texts and cells read from an .xlsx may take in memory, as estimated from their
    // count before a sheet is read and from their texts while it is: a distributor's catalogue
    // of 100,000 titles takes some 105 MB by this estimate (90 MB measured).
    static constexpr qint64 MaxHeldBytes = 128LL * 1024 * 1024;

    // `mostUnpacked`: the reader's own bound on the XML parts of an .xlsx, together.
    explicit SheetReader(qint64 mostUnpacked = MaxUnpackedBytes);
    ~SheetReader();
    SheetReader(const SheetReader &) = delete;
    SheetReader &operator=(const SheetReader &) = delete;

    // Opens the workbook; false, with error(), when it is missing, too large (the file, or an
    // .xlsx's XML parts unpacked, refused before anything is read) or no workbook.
    bool open(const QString &fileName);
    // The worksheet names, sorted ignoring case.
    QStringList sheetNames() const { return m_names; }
    // Reads one worksheet; false, with error(), when it cannot be read.
    bool read(const QString &sheetName, Sheet &sheet);
    QString error() const { return m_error; }

  private:
    bool readXls(int index, Sheet &sheet);
    bool readXlsx(int index, Sheet &sheet);
    bool openXlsx();
    bool fail(const QString &reason);
    // The open workbook, on a descriptor of its own.
    std::unique_ptr<QFile> workbook() const;

    // The descriptor the workbook was opened on, for the whole read.
    struct Descriptor {
        explicit Descriptor(int d) : fd(d) {}
        ~Descriptor();
        Descriptor(const Descriptor &) = delete;
        Descriptor &operator=(const Descriptor &) = delete;
        int fd;
    };

    qint64 m_mostUnpacked;
    QString m_file;
    QString m_error;
    QStringList m_names;     // sorted
    QStringList m_ownNames;  // in the workbook's order
    QStringList m_targets;   // .xlsx: each sheet's part, in the workbook's order
    QStringList m_shared;    // .xlsx shared strings
    qint64 m_sharedHeld = 0; // what they take, estimated
    QVector<bool> m_dateStyles;
    bool m_date1904 = false;
    std::unique_ptr<biff8::Workbook> m_xls;
    std::unique_ptr<Descriptor> m_descriptor;
    std::unique_ptr<files::Folder> m_folder; // the workbook's, for the check after each read
    bool readAlone();
};

// A number as the reader renders it.
QString numberText(double value);

} // namespace spreadsheet
