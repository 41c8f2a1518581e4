/*
 * Reads each column of a query's current row into the data layer's common form. The constructor
 * records the column count and, for ODBC only, which columns the record types as text. value()
 * reads those text columns as bytes straight from the ODBC statement handle behind the Qt result.
 * It falls back to query.value() and normalizeValue when there is no such handle or the driver
 * refuses. read() walks the columns in ascending order, which the handle-level reads need.
 */
#include "platform/db/row_reader.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <optional>
#include <sql.h>
#include <sqlext.h>

namespace db
{

namespace
{

// A text column of the current row read through the ODBC statement as bytes; nothing when the
// driver refused it.
std::optional<QVariant> readOdbcText(SQLHSTMT statement, int column)
{
    QByteArray bytes;
    qsizetype used = 0;
    // The buffer is room + 1 bytes, since the driver writes a terminator after up to room bytes of
    // text.
    SQLLEN room = 256;
    for (bool first = true;; first = false) {
        bytes.resize(used + room + 1); // and the terminator the driver writes
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(statement, SQLUSMALLINT(column + 1), SQL_C_CHAR, bytes.data() + used,
                                       room + 1, &length);
        // On the first call SQL_NO_DATA means the column was already fetched, so it falls to the
        // failure return below.
        if (r == SQL_NO_DATA && !first)
            break;
        if (!SQL_SUCCEEDED(r))
            return std::nullopt;
        if (length == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QString>());
        // Example: a 600-byte text. The first call has room 256 and length 600, so used becomes
        // 256 and room 344. The second call reports 344 remaining, used becomes 600, and the loop
        // stops. With SQL_NO_TOTAL, room grows 256, 1024, 4096 and so on.
        if (length == SQL_NO_TOTAL || length > room) {
            // Cut to the room given: the rest follows at the next call.
            used += room;
            room = length == SQL_NO_TOTAL ? room * 4 : length - room;
            continue;
        }
        used += length;
        break;
    }
    bytes.truncate(used);
    return used == 0 ? QVariant(QString(QLatin1String(""))) : QVariant(QString::fromUtf8(bytes));
}

} // namespace

// No columns and no text flags: read() copies nothing.
RowReader::RowReader() : m_backend(Backend::SQLite) {}

RowReader::RowReader(Backend backend, const QSqlRecord &columns)
    : m_backend(backend), m_columns(columns.count())
{
    // m_text stays empty for other backends, so value()'s bounds check sends every column to
    // query.value().
    if (backend != Backend::ODBC)
        return;
    m_text.resize(m_columns);
    for (int i = 0; i < m_columns; ++i)
        m_text[i] = columns.field(i).metaType().id() == QMetaType::QString;
}

QVariant RowReader::value(QSqlQuery &query, int column) const
{
    if (column >= 0 && column < m_text.size() && m_text.at(column)) {
        // The handle is used only when it holds a void pointer, read as the address of the
        // SQLHSTMT.
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        if (handle.typeId() == QMetaType::VoidStar)
            if (const std::optional<QVariant> text =
                    readOdbcText(*static_cast<const SQLHSTMT *>(handle.constData()), column))
                return *text;
    }
    return normalizeValue(m_backend, query.value(column));
}

void RowReader::read(QSqlQuery &query, QVariant *out) const
{
    for (int i = 0; i < m_columns; ++i)
        out[i] = value(query, i);
}

} // namespace db
