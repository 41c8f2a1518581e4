#pragma once
// A reader of .xls workbooks (BIFF8 inside an OLE2 compound file) that checks every offset and
// length against the data it holds: a malformed file is refused with a reason, never read
// past its end, and every loop is bounded by the bytes present. It reads what the imports need:
// shared strings, labels, numbers (RK, MULRK), booleans and errors, and formulas as their last
// computed value (strings included).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace spreadsheet::biff8
{

class Workbook
{
  public:
    // Parses the container and the workbook globals; false, with error(), when it cannot.
    bool open(const QByteArray &file);
    // The worksheets, in the workbook's order.
    QStringList sheetNames() const { return m_names; }
    // Calls `cell` for every non-empty cell of a worksheet (0-based row and column), in the
    // order of the file; false, with error(), when the worksheet is malformed.
    bool readSheet(int index, const std::function<void(int row, int column, const QString &text)> &cell);
    QString error() const { return m_error; }

  private:
    bool fail(const QString &reason);
    QString numberCell(int xf, double value) const;

    QByteArray m_stream; // the Workbook stream
    QString m_error;
    QStringList m_names;
    QList<quint32> m_offsets; // each worksheet's BOF in the stream
    QStringList m_shared;
    QList<int> m_xfFormats; // number format of each cell style
    QList<int> m_dateFormats;
    QList<int> m_timeFormats;
    bool m_date1904 = false;
};

} // namespace spreadsheet::biff8
