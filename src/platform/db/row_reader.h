#pragma once
// The values of a query's rows as the data layer keeps them, on every backend.

#include <QVariant>
#include <QVector>

class QSqlQuery;
class QSqlRecord;

namespace db
{

enum class Backend;

// Reads the columns of a query's rows in the common form (normalizeValue). Through ODBC a text
// column is read as UTF-8 bytes (the session's character set): MariaDB's ODBC driver gives a text
// read as wide characters a length one character short for each character U+xxD8-U+xxDB before
// its last (it takes such a UTF-16 unit for a surrogate), and Qt keeps only that length.
class RowReader
{
  public:
    RowReader();
    // The columns of a query that has just run, as its record() gives them before its first row
    // (on a row, record() reads every value).
    RowReader(Backend backend, const QSqlRecord &columns);
    int columns() const { return m_columns; }
    // A column of the row the query stands on. Through ODBC a row's columns are read once each,
    // in ascending order (the driver hands a text over once).
    QVariant value(QSqlQuery &query, int column) const;
    // Every column of that row, in order, into out[0] .. out[columns() - 1].
    void read(QSqlQuery &query, QVariant *out) const;

  private:
    Backend m_backend;
    int m_columns = 0;
    QVector<bool> m_text; // ODBC: the text columns
};

} // namespace db
