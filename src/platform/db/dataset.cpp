/*
 * Reads the rows of a SELECT on a named Database into memory, lets the caller move a current row
 * through them, and writes edits back to one table. Open asks the subclass's selectStatement for
 * the SQL and parameters, runs it, and names the columns: database fields first, then calculated
 * fields. It then reads rows lazily through fetchMore, either all at once or in idle-time slices.
 * Navigation moves m_row, fetching rows as needed and firing AfterScroll and scrolled. Edit and
 * Insert fill an edit buffer. Post turns it into an INSERT, or into an UPDATE guarded by the key
 * or the original values, and re-applies the user's changes when another writer got there first.
 * Field is a (data set, column) handle that reads through value(), and Query and Table build the
 * SELECT, with detail sets reopening whenever their master scrolls.
 */
#include "platform/db/dataset.h"

#include "platform/db/statement.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace db
{

namespace
{

// Every key of m_fieldIndex and m_labels goes through this on both insert and lookup, which makes
// those lookups case-insensitive.
QString upper(const QString &s)
{
    return s.toUpper();
}

// A QDate becomes midnight of that day. Strings are tried against the formats in the listed order
// and the first valid parse wins. Any other type, or a string that fits no format, gives an
// invalid QDateTime.
QDateTime toDateTime(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        for (const char *f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd",
                              "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy", "yyyyMMdd"}) {
            const QString fmt = QString::fromLatin1(f);
            if (fmt.contains(QLatin1Char('h'))) {
                // The formats are fixed-width, so the string is cut to the format's length: text
                // after "yyyy-MM-dd hh:mm:ss" (19 characters), such as fractions of a second, is
                // dropped. Date-only formats get the whole string, so a string that also carries a
                // time fails them.
                const QDateTime d = QDateTime::fromString(s.left(fmt.size()), fmt);
                if (d.isValid())
                    return d;
            } else {
                const QDate d = QDate::fromString(s, fmt);
                if (d.isValid())
                    return QDateTime(d, QTime(0, 0));
            }
        }
        return QDateTime();
    }
    default:
        return QDateTime();
    }
}

} // namespace

// ---------------------------------------------------------------- Field

QString Field::FieldName() const
{
    // An index outside the name list gives an empty name.
    return m_ds->m_fieldNames.value(m_index);
}

QVariant Field::Value() const
{
    // Goes through DataSet::value, so during Edit or Insert it reads the edit buffer, and
    // otherwise the current stored row.
    return m_ds->value(m_index);
}

QVariant Field::OldValue() const
{
    // During an insert there is no earlier value, so the result is null. During an edit it is the
    // row as copied when Edit began. While browsing it is the current value.
    if (m_ds->m_state == DataSetState::Insert)
        return {};
    return m_ds->m_state == DataSetState::Edit ? m_ds->m_originalRow.value(m_index) : Value();
}

bool Field::IsNull() const
{
    return Value().isNull();
}

// Turns the value into display text by type; types not listed fall back to QVariant::toString.
QString Field::AsString() const
{
    const QVariant v = Value();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shown as the program's locale writes a number: decimal comma, no grouping.
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // A timestamp at exactly midnight is shown as a date alone, so dates stored as date-times
        // read as plain dates.
        if (d.time() == QTime(0, 0))
            return d.toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Bool:
        // The words are fixed and not taken from any locale.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

int Field::AsInteger() const
{
    // Narrows the 64-bit result with a plain cast; values beyond the int range are not clamped.
    return static_cast<int>(AsLargeInt());
}

// Null gives 0. Floating values are rounded with qRound64. Text is tried first as an integer, then
// as a number with a decimal comma, so "12,6" gives 13, and text that is no number gives 0.
qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        return qRound64(v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    }
    // Remaining types use QVariant's own conversion, e.g. a bool true gives 1.
    return v.toLongLong();
}

// Null gives 0.0. Text may use a decimal comma, so "3,25" gives 3.25, but a grouped "1.234,5"
// becomes "1.234.5" and reads as 0.0.
double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

// Null is false. For text, "TRUE", "S", "Y" (any case) or any non-zero integer text such as "-1"
// is true, and all other text is false.
bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("S") || s == QLatin1String("Y") ||
               (s.toLongLong() != 0);
    }
    default:
        // A migrated Jet True (-1) counts as true as well.
        return v.toLongLong() != 0 || v.toDouble() != 0.0;
    }
}

QDateTime Field::AsDateTime() const
{
    // Shares toDateTime's type and format rules, so unparseable text gives an invalid QDateTime.
    return toDateTime(Value());
}

QDate Field::AsDate() const
{
    // An invalid date-time gives a null QDate.
    return AsDateTime().date();
}

void Field::SetValue(const QVariant &v)
{
    // Through setCurrentValue: on a browsing data set a database field starts Edit, while a
    // calculated field is written straight into the stored row.
    m_ds->setCurrentValue(m_index, v);
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet(const QString &databaseName, QObject *parent) : QObject(parent), m_databaseName(databaseName)
{
}

// Releases the cursor, any SQLite reader and the pending-read registration, so the Database no
// longer refers to this object.
DataSet::~DataSet()
{
    cursorSpent();
}

Database &DataSet::DB() const
{
    // Looked up by name on every call rather than held.
    return Database::byName(m_databaseName);
}

// Does nothing when the data set is already active. The statement and its parameters come from the
// subclass's selectStatement.
void DataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    QVariantMap params;
    const QString statement = selectStatement(params);
    Database &db = DB();
    // SQLite outside a transaction reads through a connection of its own (Database::takeReader);
    // inside one, the transaction's own writes are among the rows: there they are read at once.
    const QString reader =
        db.backend() == Backend::SQLite && !db.inTransaction() ? db.takeReader() : QString();
    // The query runs on the reader connection when one was taken, and otherwise on the database's
    // main connection. Forward-only means the driver need not keep rows for scrolling back; rows
    // are kept in m_rows instead.
    auto q = std::make_unique<QSqlQuery>(reader.isEmpty() ? db.sql() : QSqlDatabase::database(reader, false));
    q->setForwardOnly(true);
    try {
        runStatement(db, *q, statement, params);
    } catch (...) {
        // The query is dropped before its reader is handed back, so no query still uses that
        // connection. The error is then rethrown with the data set still inactive.
        q.reset();
        if (!reader.isEmpty())
            db.releaseReader(reader);
        throw;
    }

    const QSqlRecord rec = q->record();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    // Columns below m_dbFieldCount are database fields; calculated fields are appended after them
    // and are never written to the table.
    m_dbFieldCount = rec.count();
    m_rowReader = RowReader(db.backend(), rec);
    for (int i = 0; i < rec.count(); ++i) {
        m_fieldNames << rec.fieldName(i);
    }
    m_fieldNames << m_calcFields;
    m_exactIndex.clear();
    // Filled from the last name to the first, so for duplicate names the lowest index is inserted
    // last and wins: two columns both named ID map to the first one.
    for (int i = m_fieldNames.size() - 1; i >= 0; --i) {
        m_fieldIndex.insert(upper(m_fieldNames.at(i)), i);
        m_exactIndex.insert(m_fieldNames.at(i), i);
    }
    m_backend = db.backend();
    m_rows.reset(m_fieldNames.size());
    m_cursor = std::move(q);
    m_openStatement = statement;
    m_openParams = params;
    // -1 means not yet counted; RecordCount counts on demand.
    m_total = -1;
    // m_opening is a generation number. Idle-time callbacks scheduled by an earlier open compare
    // it and stop, so they never read into a newer result.
    ++m_opening;
    // The key, the column map and the quoted table name all depend on the statement, so they are
    // rebuilt for each open.
    m_keyKnown = false;
    m_quotedTable.clear();
    m_state = DataSetState::Browse;
    // Rows are read as they are asked for (a grid's first page, a Locate that stops early),
    // all of them as they were when the data set opened: the MariaDB driver holds the whole
    // result already, and an SQLite reader keeps its snapshot until its last row, read in slices
    // while the program is idle so that the snapshot is let go soon. An ODBC driver may stream
    // the rows and hold the connection until the last: there, as in an SQLite transaction, they
    // are read at once.
    m_reader = reader;
    // The SQLite reader and MariaDB paths keep the cursor and register with the Database through
    // addPendingRead; cursorSpent undoes this. Only the SQLite reader path schedules background
    // slices, while MariaDB rows wait for fetchMore.
    if (!reader.isEmpty() || m_backend == Backend::MariaDB) {
        m_pendingOn = &db;
        db.addPendingRead(this);
        if (!reader.isEmpty())
            QTimer::singleShot(0, this, [this, opening = m_opening] {
                if (opening == m_opening)
                    readInBackground();
            });
    } else {
        // ODBC and SQLite inside a transaction read every row now, and the cursor is dropped at
        // its end.
        fetchAll();
    }
    // Starting from -1 lets First fetch the first row and fire AfterScroll and scrolled even when
    // the result is empty.
    m_row = -1;
    First();
    if (AfterOpen)
        AfterOpen(*this);
    emit stateChanged();
    emit opened();
}

// Does nothing when inactive. An edit in progress is dropped, not posted, and bof and eof are both
// left true.
void DataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    // The cursor and reader go before the rows, so the Database stops counting this data set as a
    // pending read.
    cursorSpent();
    m_total = -1;
    m_rows.clear();
    m_editRow.clear();
    m_originalRow.clear();
    m_row = -1;
    m_eof = m_bof = true;
    m_state = DataSetState::Inactive;
    if (AfterClose)
        AfterClose(*this);
    emit stateChanged();
    emit closed();
}

// Keeps the position by record number, not by key: rows added or removed elsewhere before it shift
// which row becomes current. For example, being at row 5 with only 3 rows after reopening ends on
// row 2. Row 0 or no row stays where Open put it, the first row.
void DataSet::Refresh()
{
    const int row = m_row;
    Close();
    Open();
    if (row > 0)
        SetRecNo(std::min(row, RecordCount() - 1));
}

// Answers whether row index upTo exists, reading from the cursor until it does or the cursor ends.
// For example, upTo 0 asks whether there is any row at all. Without a cursor it answers from the
// rows already in memory.
bool DataSet::fetchMore(int upTo)
{
    if (!m_cursor || m_rows.size() > upTo)
        return m_rows.size() > upTo;
    // The scope guard decrements the nesting count even when an exception leaves.
    // readRemainingRows and readInBackground test this count so they do not read into a read in
    // progress.
    ++m_fetching;
    const auto fine = qScopeGuard([this] { --m_fetching; });
    while (m_cursor && m_rows.size() <= upTo) {
        if (!m_cursor->next()) {
            // The end, or a cursor the database gave up (a failure, never a short list).
            const QSqlError error = m_cursor->lastError();
            // The cursor goes before the throw, so later calls answer from the rows already read
            // instead of retrying a failed cursor.
            cursorSpent();
            if (error.isValid())
                throw DbError(error, m_openStatement, objectName());
            break;
        }
        QVariant *row = m_rows.appendEmpty();
        m_rowReader.read(*m_cursor, row);
        // Calculated fields are filled as each row arrives, with m_row pointed at that row for the
        // handler.
        if (OnCalcFields && !m_calcFields.isEmpty())
            calc(m_rows.size() - 1);
    }
    return m_rows.size() > upTo;
}

// No row list reaches that size, so this reads until the cursor ends and is dropped.
void DataSet::fetchAll()
{
    fetchMore(INT_MAX - 1);
}

// Called at the end of the rows, on close and on destruction. A second call finds no cursor and no
// m_pendingOn, so repeating it does nothing. A reader is handed back only on the SQLite path,
// where m_reader is set.
void DataSet::cursorSpent()
{
    m_cursor.reset();
    if (m_pendingOn) {
        if (!m_reader.isEmpty())
            m_pendingOn->releaseReader(m_reader);
        m_pendingOn->removePendingRead(this);
        m_pendingOn = nullptr;
    }
    m_reader.clear();
}

// Reads every remaining row at once, which ends the cursor and hands back any reader.
void DataSet::readRemainingRows()
{
    // Not from inside its own read (a calculated field that writes): that read goes on.
    if (m_fetching == 0)
        fetchAll();
}

// Each slice runs for about 8 ms, asking 64 rows beyond those held per call (size + 63 is the
// index of the 64th). While a cursor remains it reschedules through a zero timer, so events run
// between slices. A slice that finds a read in progress skips its turn and tries again on the
// next.
void DataSet::readInBackground()
{
    if (!m_cursor)
        return;
    if (m_fetching == 0) {
        QElapsedTimer slice;
        slice.start();
        try {
            while (m_cursor && !slice.hasExpired(8))
                fetchMore(m_rows.size() + 63);
        } catch (const DbError &e) {
            // No caller waits on an idle-time read, so a failure is logged rather than thrown.
            // fetchMore has already dropped the cursor, so no further slice is scheduled.
            qWarning().noquote() << objectName() << e.message();
        }
    }
    if (m_cursor)
        QTimer::singleShot(0, this, [this, opening = m_opening] {
            if (opening == m_opening)
                readInBackground();
        });
}

// Needs an open cursor; RecordCount checks this. It tries three ways in order: the driver's own
// size, a COUNT(*) on the SQLite reader, and finally reading and counting every row.
int DataSet::countRows()
{
    // A driver that holds the whole result knows its size.
    if (const int size = m_cursor->size(); size >= 0)
        return size;
    // Only statements that onlyReads accepts are wrapped in a count.
    if (!m_reader.isEmpty() && onlyReads(m_openStatement)) {
        // Counted on the reader whose snapshot the open cursor holds: the same rows.
        QString rows = m_openStatement.trimmed();
        // Trailing semicolons are stripped because the statement becomes a subquery, e.g. "SELECT
        // a FROM t;" is counted as SELECT COUNT(*) FROM (SELECT a FROM t\n) AS RIGHE.
        while (rows.endsWith(QLatin1Char(';')))
            rows = rows.chopped(1).trimmed();
        // Without its order SQLite counts from an index alone, instead of reading every row.
        rows = withoutFinalOrder(rows);
        try {
            Database &db = DB();
            QSqlQuery q(QSqlDatabase::database(m_reader, false));
            q.setForwardOnly(true);
            runStatement(db, q,
                         QStringLiteral("SELECT COUNT(*) FROM (") + rows + QStringLiteral("\n) AS RIGHE"),
                         m_openParams);
            if (q.next())
                return q.value(0).toInt();
        } catch (const DbError &) {
            // A statement that cannot be counted so: its rows are read and counted.
        }
    }
    // The fallback leaves every row in memory and drops the cursor, so from then on the count is
    // m_rows.size().
    fetchAll();
    return m_rows.size();
}

// OnCalcFields reads and writes through the current row, so m_row is moved to the target row for
// the call and restored afterwards. Values set on calculated fields there go straight into m_rows,
// because setCurrentValue does not start Edit for them.
void DataSet::calc(int row)
{
    const int saved = m_row;
    m_row = row;
    OnCalcFields(*this);
    m_row = saved;
}

// Takes effect at the next Open, where these names are appended after the database fields.
void DataSet::AddCalcField(const QString &name)
{
    m_calcFields << name;
}

// Returns -1 when no spelling matches. For example, "codice" finds a column spelt "CODICE" through
// the upper-case map.
int DataSet::FieldIndex(const QString &name) const
{
    // Names as the database spelt them first (a short scan beats hashing), then any spelling.
    const int n = m_fieldNames.size();
    if (n <= 24) {
        for (int i = 0; i < n; ++i)
            if (m_fieldNames.at(i) == name)
                return i;
    } else if (auto it = m_exactIndex.constFind(name); it != m_exactIndex.constEnd()) {
        return *it;
    }
    return m_fieldIndex.value(upper(name), -1);
}

Field DataSet::FieldByName(const QString &name)
{
    // An unknown name throws DbError instead of giving a handle to column -1.
    const int i = FieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Campo non trovato: ") + name, QString(), objectName());
    return Field(this, i);
}

// Reads the current row without fetching. During Edit or Insert it reads the edit buffer. A column
// or row out of range gives null.
QVariant DataSet::value(int column) const
{
    if (column < 0 || column >= m_fieldNames.size())
        return QVariant();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editRow.value(column);
    if (m_row < 0 || m_row >= m_rows.size())
        return QVariant();
    return m_rows.cell(m_row, column);
}

// Random access, e.g. for a grid, fetching up to the asked row. The row being edited answers from
// the edit buffer, before the column range is checked.
QVariant DataSet::value(int row, int column)
{
    if ((m_state == DataSetState::Edit || m_state == DataSetState::Insert) && row == m_row)
        return m_editRow.value(column);
    if (!fetchMore(row) || column < 0 || column >= m_fieldNames.size())
        return QVariant();
    return m_rows.cell(row, column);
}

bool DataSet::IsEmpty()
{
    // Reads at most the first row.
    return !fetchMore(0);
}

// Counted once per open and kept in m_total while the cursor lasts. Without a cursor the count is
// simply m_rows.size(). Post and Delete read all rows before changing m_rows, so added or removed
// rows are always counted from m_rows.
int DataSet::RecordCount()
{
    if (!Active())
        return 0;
    if (m_cursor && m_total < 0)
        m_total = countRows();
    return m_cursor ? m_total : m_rows.size();
}

// The single place that fires AfterScroll and scrolled; detail data sets connected to scrolled
// reopen from here.
void DataSet::afterMove()
{
    if (AfterScroll)
        AfterScroll(*this);
    emit scrolled();
}

// Posts any pending edit first. An empty result leaves m_row at -1 with bof and eof both true, and
// AfterScroll still fires.
void DataSet::First()
{
    if (!Active())
        return;
    if (m_state != DataSetState::Browse)
        Post();
    m_bof = true;
    if (fetchMore(0)) {
        m_row = 0;
        m_eof = false;
    } else {
        m_row = -1;
        m_eof = true;
    }
    afterMove();
}

// At the last row only eof is set: m_row stays and no scroll event fires. For example, with 3 rows
// at row 2, Next asks for row 3, finds none, and sets eof.
void DataSet::Next()
{
    if (!Active())
        return;
    if (m_state != DataSetState::Browse)
        Post();
    if (fetchMore(m_row + 1)) {
        ++m_row;
        m_bof = false;
        afterMove();
    } else {
        m_eof = true;
    }
}

// At row 0 only bof is set, and no scroll event fires.
void DataSet::Prior()
{
    if (!Active())
        return;
    if (m_state != DataSetState::Browse)
        Post();
    if (m_row > 0) {
        --m_row;
        m_eof = false;
        afterMove();
    } else {
        m_bof = true;
    }
}

void DataSet::Last()
{
    if (!Active())
        return;
    if (m_state != DataSetState::Browse)
        Post();
    // Reads every remaining row. An empty result leaves m_row at -1 with both bof and eof true.
    fetchAll();
    m_row = m_rows.size() - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    afterMove();
}

// Steps one row at a time, so each step fires its own scroll events, and stops early at either
// end. For example, from row 0 of 3 rows, MoveBy(5) reaches row 2, then the third Next sets eof
// and the loop ends.
void DataSet::MoveBy(int distance)
{
    for (; distance > 0 && !m_eof; --distance)
        Next();
    for (; distance < 0 && !m_bof; ++distance)
        Prior();
}

// The row is zero-based. A row past the end leaves the position as it was and fires no event,
// although a pending edit has already been posted.
void DataSet::SetRecNo(int row)
{
    if (!Active() || row < 0)
        return;
    if (m_state != DataSetState::Browse)
        Post();
    if (fetchMore(row)) {
        m_row = row;
        m_eof = m_bof = false;
        afterMove();
    }
}

// Scans from the first row, reading only as far as the first match, and makes that row current. An
// unknown field name, or a missing entry in values, compares as null. Null matches only null; text
// compares case-insensitively; other values match when equal or equal as doubles, so int 1 matches
// 1.0.
bool DataSet::Locate(const QStringList &fields, const QVariantList &values)
{
    if (!Active())
        return false;
    QVector<int> idx;
    for (const QString &f : fields)
        idx << FieldIndex(f);
    for (int r = 0; fetchMore(r); ++r) {
        bool match = true;
        for (int i = 0; i < idx.size() && match; ++i) {
            const QVariant v = idx.at(i) < 0 ? QVariant() : m_rows.cell(r, idx.at(i));
            const QVariant &w = values.value(i);
            if (v.isNull() || w.isNull())
                match = v.isNull() && w.isNull();
            else if (v.typeId() == QMetaType::QString || w.typeId() == QMetaType::QString)
                match = v.toString().compare(w.toString(), Qt::CaseInsensitive) == 0;
            else
                match = v == w || v.toDouble() == w.toDouble();
        }
        if (match) {
            SetRecNo(r);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- editing

bool DataSet::CanModify() const
{
    // A data set with no update table is read-only; a Query only has one when RequestLive is set.
    return Active() && !updateTable().isEmpty();
}

// Computed once per open. A key with any column missing from the fields is dropped; m_useRowId
// then makes rows be found again by all their original values. m_tableColumn maps each database
// field to its quoted table column, matched case-insensitively. Cached INSERT statements are
// cleared because they are built from those columns.
void DataSet::ensureKey()
{
    if (m_keyKnown)
        return;
    Database &db = DB();
    m_key = db.primaryKey(updateTable());
    // Key columns must be among the data set's fields to find the row again.
    bool usable = !m_key.isEmpty();
    for (const QString &k : m_key)
        usable = usable && FieldIndex(k) >= 0;
    if (!usable)
        m_key.clear();
    m_useRowId = m_key.isEmpty();
    m_insertStatements.clear();
    // The table column behind each field (empty for fields of other tables and calculations).
    const QStringList cols = db.columns(updateTable());
    m_tableColumn = QVector<QString>(m_dbFieldCount);
    for (int i = 0; i < m_dbFieldCount; ++i)
        for (const QString &c : cols)
            if (c.compare(m_fieldNames.at(i), Qt::CaseInsensitive) == 0)
                m_tableColumn[i] = db.quoteIdentifier(c);
    m_keyKnown = true;
}

void DataSet::Edit()
{
    // Already editing or inserting: nothing to start.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (!CanModify())
        throw DbError(QStringLiteral("Impossibile modificare un insieme di dati in sola lettura"), QString(),
                      objectName());
    // With no current row, editing becomes an insert.
    if (m_row < 0 || m_row >= m_rows.size()) {
        Insert();
        return;
    }
    // Two copies: m_editRow takes the changes, and m_originalRow keeps what was read, for OldValue
    // and the UPDATE's guard.
    m_editRow = m_rows.row(m_row);
    m_originalRow = m_editRow;
    m_state = DataSetState::Edit;
    emit stateChanged();
}

// A read-only data set throws. A pending edit is posted first. The buffer starts all null, then
// master link values are filled in, and OnNewRecord may set defaults before AfterInsert runs.
void DataSet::Insert()
{
    if (!CanModify())
        throw DbError(QStringLiteral("Impossibile modificare un insieme di dati in sola lettura"), QString(),
                      objectName());
    if (m_state != DataSetState::Browse)
        Post();
    m_editRow = QVector<QVariant>(m_fieldNames.size());
    m_originalRow.clear();
    m_insertAppend = false;
    m_state = DataSetState::Insert;
    // Detail rows take the master's link values.
    if (m_master && m_master->Active()) {
        // With no detail names given, the detail fields have the master's names.
        const QStringList detail = m_detailFields.isEmpty() ? m_masterFields : m_detailFields;
        for (int i = 0; i < m_masterFields.size() && i < detail.size(); ++i) {
            const int d = FieldIndex(detail.at(i));
            if (d >= 0)
                m_editRow[d] = m_master->value(m_master->FieldIndex(m_masterFields.at(i)));
        }
    }
    if (OnNewRecord)
        OnNewRecord(*this);
    emit stateChanged();
    if (AfterInsert)
        AfterInsert(*this);
}

void DataSet::Append()
{
    // m_insertAppend is set only after Insert returns, so OnNewRecord and AfterInsert still see it
    // false. Post then places the row at the end instead of at the current position.
    Insert();
    m_insertAppend = true;
}

// Columns out of range are ignored. A database field on a browsing data set starts Edit, which
// throws when read-only and turns into Insert when there is no current row. A calculated field
// while browsing is written into the stored row without editing.
void DataSet::setCurrentValue(int column, const QVariant &v)
{
    if (column < 0 || column >= m_fieldNames.size())
        return;
    const bool calcField = column >= m_dbFieldCount;
    if (m_state == DataSetState::Browse && !calcField)
        Edit();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        m_editRow[column] = v;
    } else if (calcField && m_row >= 0 && m_row < m_rows.size()) {
        m_rows.cell(m_row, column) = v;
    }
}

// Maps each key column name to its value in the given row; with no key the map is empty.
QVariantMap DataSet::keyValues(const QVector<QVariant> &row) const
{
    QVariantMap m;
    for (const QString &k : m_key)
        m.insert(k, row.value(m_fieldIndex.value(upper(k))));
    return m;
}

namespace
{

} // namespace

void DataSet::SetFieldLabel(const QString &field, const QString &label)
{
    // Labels are stored by upper-case field name; value checks and conflict questions show them.
    m_labels.insert(upper(field), label);
}

void DataSet::checkValue(Database &db, int column, const QVariant &value) const
{
    // Columns the Database has no ColumnInfo for are not checked. The label is empty when none was
    // set.
    if (const ColumnInfo *c = db.column(updateTable(), m_fieldNames.at(column)))
        checkColumnValue(*c, value, m_labels.value(upper(m_fieldNames.at(column))));
}

// Writes the edit buffer as an INSERT or an UPDATE, then stores the row in m_rows and returns to
// Browse. Conflicts are rethrown at once. Other DbErrors go to OnPostError: Retry builds and runs
// the statement again, Abort cancels the edit, and Fail (also with no handler) rethrows. After a
// throw the state is still Edit or Insert.
void DataSet::Post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // Rows still behind an open cursor are read first, so that the write is not seen twice.
    fetchAll();
    Database &db = DB();
    ensureKey();
    // The quoted name is kept until the next Open clears it.
    if (m_quotedTable.isEmpty())
        m_quotedTable = db.quoteIdentifier(updateTable());
    const QString &table = m_quotedTable;

    for (;;) {
        try {
            QString sql;
            QVariantList values;
            if (m_state == DataSetState::Insert) {
                // A cleared field is written as Null, except where the column takes its default
                // (its key numbering itself, a not-null column, a column with a default).
                // The statement depends only on which columns are written (and, through ODBC, on
                // which values are text): built once per such shape.
                QString shape(m_dbFieldCount, QLatin1Char('-'));
                for (int i = 0; i < m_dbFieldCount; ++i) {
                    if (m_tableColumn.at(i).isEmpty())
                        continue;
                    const QVariant &v = m_editRow.at(i);
                    if (isNullValue(v)) {
                        const ColumnInfo *c = db.column(updateTable(), m_fieldNames.at(i));
                        // A column the Database cannot describe is left out of the INSERT, and its
                        // value in memory stays null.
                        if (!c)
                            continue;
                        if (c->takesItsDefault()) {
                            // The row in memory holds what the column stores.
                            if (c->hasDefault)
                                m_editRow[i] = c->defaultValue;
                            continue;
                        }
                        shape[i] = QLatin1Char('n');
                        values << QVariant();
                        continue;
                    }
                    checkValue(db, i, v);
                    // 't' marks a value whose placeholder is more than a single mark, so values
                    // needing differently built placeholders get their own cached statement.
                    shape[i] = db.placeholder(v).size() > 1 ? QLatin1Char('t') : QLatin1Char('v');
                    values << v;
                }
                auto cached = m_insertStatements.constFind(shape);
                if (cached == m_insertStatements.constEnd()) {
                    QString cols, marks;
                    for (int i = 0; i < m_dbFieldCount; ++i) {
                        if (shape.at(i) == QLatin1Char('-'))
                            continue;
                        if (!cols.isEmpty()) {
                            cols += QLatin1Char(',');
                            marks += QLatin1Char(',');
                        }
                        cols += m_tableColumn.at(i);
                        // The placeholders follow the values, just as the shape does, so a cached
                        // statement always matches values with the same shape.
                        marks += db.placeholder(m_editRow.at(i));
                    }
                    // With no column written at all, SQLite takes DEFAULT VALUES and other
                    // backends take an empty column list.
                    const QString sql =
                        cols.isEmpty()
                            ? QStringLiteral("INSERT INTO ") + table +
                                  (db.backend() == Backend::SQLite ? QStringLiteral(" DEFAULT VALUES")
                                                                   : QStringLiteral(" () VALUES ()"))
                            : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols +
                                  QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
                    cached = m_insertStatements.insert(shape, sql);
                }
                db.execPrepared(*cached, values, true);
                // A single auto-numbered key left null is filled from the database, so the stored
                // row can be found again.
                readBackKey(db);
            } else {
                // The fields that changed, only where the row still holds what was read for them.
                QString assignments;
                QString changed;
                QVariantList was;
                for (int i = 0; i < m_dbFieldCount; ++i) {
                    if (m_tableColumn.at(i).isEmpty() || sameFieldValue(m_editRow.at(i), m_originalRow.at(i)))
                        continue;
                    checkValue(db, i, m_editRow.at(i));
                    if (!values.isEmpty())
                        assignments += QStringLiteral(", ");
                    assignments +=
                        m_tableColumn.at(i) + QStringLiteral(" = ") + db.placeholder(m_editRow.at(i));
                    values << m_editRow.at(i);
                    if (!m_useRowId)
                        changed += QStringLiteral(" AND ") +
                                   db.exactlyEquals(m_tableColumn.at(i), m_originalRow.at(i), was);
                }
                // No changed column means no statement; the row is still stored and the post
                // completes.
                if (!values.isEmpty()) {
                    QVariantList where;
                    // The bound values follow the text: SET values first, then the row condition's
                    // values, then the originals of the changed columns.
                    const QString cond = rowCondition(db, where) + changed;
                    where << was;
                    const int n =
                        db.execPrepared(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                            assignments + QStringLiteral(" WHERE ") + cond,
                                        values + where, true);
                    // MariaDB counts the rows it changed: one found but left as it was is no conflict.
                    if (n == 0 && db::countRows(db,
                                                QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                                    QStringLiteral(" WHERE ") + cond,
                                                where) == 0) {
                        // The buffers are copied before Refresh, whose Close clears them. reapply
                        // then finds the row again and restores the user's changes in a new Edit.
                        // The conflict is thrown either way, and its message says whether the
                        // changes were kept.
                        const QVector<QVariant> base = m_originalRow, mine = m_editRow;
                        const QVariantMap key = findingKey(base);
                        Refresh();
                        std::function<std::optional<QString>()> question;
                        const bool kept = reapply(key, base, mine, question);
                        DbError conflict = DbError::conflict(QStringLiteral("UPDATE ") + table, objectName(),
                                                             kept ? reappliedConflictMessage() : QString());
                        if (question)
                            conflict.setPendingMessage(std::move(question));
                        throw conflict;
                    }
                }
            }
            break;
        } catch (const DbError &e) {
            // Conflicts bypass OnPostError, so Retry cannot resend a stale UPDATE.
            if (e.isConflict())
                throw;
            const PostErrorAction a = OnPostError ? OnPostError(*this, e) : PostErrorAction::Fail;
            if (a == PostErrorAction::Retry)
                continue;
            if (a == PostErrorAction::Abort) {
                // Abort drops the edit and returns without an error.
                Cancel();
                return;
            }
            throw;
        }
    }

    int row = m_row;
    if (m_state == DataSetState::Insert) {
        // An insert goes at the current position, pushing the current row down: with row 3
        // current, the new row becomes row 3 and the old one row 4. Append, or having no current
        // row, places it at the end.
        if (m_insertAppend || m_row < 0)
            row = m_rows.size();
        // While in Insert, value(row, column) answers row m_row from the edit buffer; leaving
        // Insert first keeps a grid reading during rowAboutToBeInserted on the stored rows.
        m_state = DataSetState::Browse; // the rows as they were, without the pending one
        emit rowAboutToBeInserted(row);
        m_rows.insertRow(row, m_editRow);
        m_row = row;
        emit rowInserted(row);
    } else {
        m_rows.setRow(m_row, m_editRow);
        m_state = DataSetState::Browse;
        emit rowChanged(row);
    }
    // The posted row's calculated fields are recomputed from its new values.
    if (OnCalcFields && !m_calcFields.isEmpty())
        calc(m_row);
    m_eof = m_bof = false;
    m_editRow.clear();
    m_originalRow.clear();
    emit stateChanged();
    if (AfterPost)
        AfterPost(*this);
}

// After an insert, the key the database numbered into the row.
void DataSet::readBackKey(Database &db)
{
    // Only a single-column key that the insert left null and the Database marks as auto-increment
    // is read back. The id is asked on the main connection; a failed query leaves the key null.
    if (m_key.size() != 1)
        return;
    const int i = FieldIndex(m_key.first());
    if (i < 0 || !m_editRow.at(i).isNull())
        return;
    const ColumnInfo *c = db.column(updateTable(), m_key.first());
    if (!c || !c->autoIncrement)
        return;
    const QString statement = db.backend() == Backend::SQLite ? QStringLiteral("SELECT last_insert_rowid()")
                                                              : QStringLiteral("SELECT LAST_INSERT_ID()");
    QSqlQuery q(db.sql());
    if (q.exec(statement) && q.next())
        m_editRow[i] = q.value(0).toLongLong();
}

// The condition that finds the original row again: its key, or for a table without key all
// its original values compared exactly (the first such row). Appends the values it binds.
namespace
{

std::function<bool(const QStringList &)> &conflictChoice()
{
    // Shared by every data set in the process and empty until setConflictChoice sets it. It is
    // given the contested field labels and returns true to keep the user's own values.
    static std::function<bool(const QStringList &)> choice;
    return choice;
}

} // namespace

void DataSet::setConflictChoice(std::function<bool(const QStringList &fields)> keepOwn)
{
    conflictChoice() = std::move(keepOwn);
}

// Without a key (m_useRowId), keyValues gives an empty map. The fields named in m_rereadKey, or
// the field "CODICE" when that list is empty, are used instead, but only when they are database
// fields holding non-null values. An empty result makes findRow find nothing.
QVariantMap DataSet::findingKey(const QVector<QVariant> &row) const
{
    // By its key; without one, by its re-read key.
    QVariantMap key = keyValues(row);
    if (m_useRowId)
        for (const QString &f : m_rereadKey.isEmpty() ? QStringList{QStringLiteral("CODICE")} : m_rereadKey) {
            const int i = FieldIndex(f);
            if (i >= 0 && i < m_dbFieldCount && !isNullValue(row.value(i)))
                key.insert(m_fieldNames.at(i), row.value(i));
        }
    return key;
}

// Reads every row and returns the only row whose fields equal every key value. No match, two
// matches, an empty key, or a key field missing from the fields all give -1.
int DataSet::findRow(const QVariantMap &key)
{
    if (!Active() || key.isEmpty())
        return -1;
    fetchAll();
    QVector<int> columns;
    for (auto it = key.constBegin(); it != key.constEnd(); ++it)
        columns << FieldIndex(it.key());
    int found = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        bool same = true;
        int i = 0;
        for (auto it = key.constBegin(); it != key.constEnd() && same; ++it, ++i)
            same = columns.at(i) >= 0 && sameFieldValue(m_rows.cell(r, columns.at(i)), it.value());
        if (!same)
            continue;
        if (found >= 0)
            return -1; // not one row: none is taken for it
        found = r;
    }
    return found;
}

// A three-way merge after a refresh. For each table column the user changed: if the stored value
// is still the old one, the user's value is set; if it already equals the user's value, nothing is
// done; otherwise the column is contested. For example, old 1, own 2, stored 3 is contested, while
// stored 1 becomes 2. Returns false when findRow finds no single row.
bool DataSet::reapply(const QVariantMap &key, const QVector<QVariant> &base, const QVector<QVariant> &mine,
                      std::function<std::optional<QString>()> &question)
{
    const int found = findRow(key);
    if (found < 0)
        return false;
    if (m_row != found) {
        m_row = found;
        m_eof = m_bof = false;
        afterMove();
    }
    // Edit copies the refreshed row, so m_originalRow now holds the stored values and a later Post
    // is guarded against them.
    Edit();
    QVector<int> contested;
    for (int i = 0; i < m_dbFieldCount && i < base.size() && i < mine.size(); ++i) {
        if (m_tableColumn.at(i).isEmpty() || sameFieldValue(mine.at(i), base.at(i)))
            continue;
        if (sameFieldValue(m_editRow.at(i), base.at(i)))
            m_editRow[i] = mine.at(i);
        else if (!sameFieldValue(m_editRow.at(i), mine.at(i)))
            contested << i;
    }
    // Contested columns hold the user's values for now; question may later swap them to the stored
    // ones.
    if (!contested.isEmpty()) {
        // The own values first; the other workstation's where the answer takes them.
        QStringList labels;
        QVector<QVariant> theirs;
        for (int i : std::as_const(contested)) {
            labels << m_labels.value(upper(m_fieldNames.at(i)), m_fieldNames.at(i));
            theirs << m_editRow.at(i);
            m_editRow[i] = mine.at(i);
        }
        // Asked by the error's message, before it is shown; no question waits inside the
        // caller's transaction.
        question = [self = QPointer<DataSet>(this), contested, labels, theirs, mine,
                    row = m_row]() -> std::optional<QString> {
            try {
                if (self && self->DB().inTransaction())
                    return std::nullopt;
            } catch (const DbError &) {
            }
            if (!self || !conflictChoice() || conflictChoice()(labels))
                return reappliedConflictMessage();
            if (self->m_state != DataSetState::Edit || self->m_row != row)
                return reappliedConflictMessage();
            for (int k = 0; k < contested.size(); ++k)
                if (sameFieldValue(self->m_editRow.at(contested.at(k)), mine.at(contested.at(k))))
                    self->m_editRow[contested.at(k)] = theirs.at(k);
            emit self->rowChanged(self->m_row);
            return reappliedKeepingTheirsConflictMessage();
        };
    }
    emit rowChanged(m_row);
    emit stateChanged();
    return true;
}

// Needs m_originalRow to hold the row, and appends the bound values in condition order. With a
// key, each key column must equal its original value. Without one, every table column is compared
// with its original, limited to one row: on SQLite through a rowid subquery, elsewhere by
// appending LIMIT 1.
QString DataSet::rowCondition(Database &db, QVariantList &values) const
{
    QString cond;
    if (!m_useRowId) {
        for (const QString &k : m_key) {
            if (!cond.isEmpty())
                cond += QStringLiteral(" AND ");
            cond += db.exactlyEquals(db.quoteIdentifier(k), m_originalRow.value(FieldIndex(k)), values);
        }
        return cond;
    }
    for (int i = 0; i < m_dbFieldCount; ++i) {
        if (m_tableColumn.at(i).isEmpty())
            continue;
        if (!cond.isEmpty())
            cond += QStringLiteral(" AND ");
        cond += db.exactlyEquals(m_tableColumn.at(i), m_originalRow.value(i), values);
    }
    if (db.backend() == Backend::SQLite)
        return QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
            .arg(db.quoteIdentifier(updateTable()), cond);
    return cond + QStringLiteral(" LIMIT 1");
}

// Does nothing while browsing. An insert never reached m_rows, so dropping the buffer is enough.
void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_state = DataSetState::Browse;
    m_editRow.clear();
    m_originalRow.clear();
    emit stateChanged();
}

// A pending insert is only cancelled, and a pending edit is dropped before the stored row is
// deleted. It returns without error when read-only or when there is no current row.
void DataSet::Delete()
{
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        Cancel();
    if (!CanModify() || m_row < 0 || m_row >= m_rows.size())
        return;
    if (BeforeDelete)
        BeforeDelete(*this);
    // All rows are read first, so the removal by index below cannot be followed by the cursor
    // delivering rows from the old snapshot.
    fetchAll();
    Database &db = DB();
    ensureKey();
    // Set only while the condition is built, since rowCondition reads the original values from
    // m_originalRow.
    m_originalRow = m_rows.row(m_row);
    QVariantList values;
    const QString where = rowCondition(db, values);
    const QVariantMap key = findingKey(m_originalRow);
    m_originalRow.clear();
    const QString statement = QStringLiteral("DELETE FROM ") + db.quoteIdentifier(updateTable()) +
                              QStringLiteral(" WHERE ") + where;
    if (db.execPrepared(statement, values) == 0) {
        // Deleted or changed elsewhere since it was read: nothing deleted, the rows as stored, the
        // current one the row found again (changed), else none of its own (gone).
        Refresh();
        const int found = findRow(key);
        // withRowGone marks the case where no single row carrying the key remains.
        if (found < 0)
            throw DbError::conflict(statement, objectName()).withRowGone();
        if (m_row != found) {
            m_row = found;
            m_eof = m_bof = false;
            afterMove();
        }
        throw DbError::conflict(statement, objectName());
    }
    // The row deleted leaves by its place: a grid told first may make another row current
    // (through its window) before the row is gone.
    const int removed = m_row;
    emit rowAboutToBeRemoved(removed);
    m_rows.removeRow(removed);
    // The current index normally stays, so the next row becomes current. If the removed row was
    // the last, the new last row becomes current, e.g. deleting row 4 of 5 leaves row 3. An empty
    // set leaves -1. The first branch covers a slot that moved the current row past the removed
    // one during rowAboutToBeRemoved.
    if (m_row > removed)
        --m_row;
    else if (m_row >= m_rows.size())
        m_row = m_rows.size() - 1;
    m_eof = m_rows.isEmpty();
    m_bof = m_rows.isEmpty();
    emit rowRemoved(removed);
    if (AfterDelete)
        AfterDelete(*this);
    afterMove();
}

// ---------------------------------------------------------------- master-detail

void DataSet::SetMasterSource(DataSet *master, const QStringList &masterFields,
                              const QStringList &detailFields)
{
    // Drops every connection from the old master to this object. The detail reopens when the
    // master scrolls and closes with it; it is not reopened here.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    if (master) {
        connect(master, &DataSet::scrolled, this, &DataSet::masterScrolled);
        connect(master, &DataSet::closed, this, &DataSet::Close);
    }
}

void DataSet::masterScrolled()
{
    // An inactive master is ignored. Otherwise a pending edit is posted and the data set reopened,
    // so its rows follow the master's current row.
    if (!m_master || !m_master->Active())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    if (Active())
        Close();
    Open();
}

QVariantMap DataSet::masterValues() const
{
    // Keys are the upper-case detail names, and values come from the master's current row. A
    // master field name the master does not know gives null.
    QVariantMap m;
    if (!m_master || !m_master->Active())
        return m;
    const QStringList detail = m_detailFields.isEmpty() ? m_masterFields : m_detailFields;
    for (int i = 0; i < m_masterFields.size() && i < detail.size(); ++i)
        m.insert(detail.at(i).toUpper(), m_master->value(m_master->FieldIndex(m_masterFields.at(i))));
    return m;
}

// ---------------------------------------------------------------- Query

Query::Query(const QString &databaseName, QObject *parent) : DataSet(databaseName, parent) {}

void Query::SetParam(const QString &name, const QVariant &value)
{
    // ":id", "id" and "ID" all name the same parameter.
    QString n = name;
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    m_params.insert(n.toUpper(), value);
}

QVariant Query::Param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

QStringList Query::ParamNames() const
{
    // Each name that positionalPlaceholders finds in the SQL is listed once.
    QStringList names;
    positionalPlaceholders(SQL.join(QLatin1Char('\n')), names);
    names.removeDuplicates();
    return names;
}

QString Query::selectStatement(QVariantMap &params)
{
    // Parameters are filled in three steps: explicit parameters first, then master link values,
    // which override them, then, when no master fields were given, parameters named like a master
    // field that were not set explicitly.
    params = m_params;
    // A detail query takes its parameters from the master's fields of the same names.
    const QVariantMap fromMaster = masterValues();
    for (auto it = fromMaster.constBegin(); it != fromMaster.constEnd(); ++it)
        params.insert(it.key(), it.value());
    if (m_master && m_masterFields.isEmpty() && m_master->Active()) {
        for (const QString &p : ParamNames()) {
            const int i = m_master->FieldIndex(p);
            if (i >= 0 && !m_params.contains(p))
                params.insert(p, m_master->value(i));
        }
    }
    return SQL.join(QLatin1Char('\n'));
}

QString Query::updateTable() const
{
    // Only a live query is writable. The table is the identifier after the first FROM, with an
    // opening bracket, backquote or double quote allowed before it, so "select a from `orders` o"
    // gives orders.
    if (!RequestLive)
        return QString();
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([\\[`\"]?)([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(SQL.join(QLatin1Char(' ')));
    return m.hasMatch() ? m.captured(2) : QString();
}

// Closes any open result, then runs the SQL on the main connection with the explicit parameters
// only, not master values. The affected row count is kept in m_rowsAffected and returned.
int Query::ExecSQL()
{
    if (Active())
        Close();
    Database &db = DB();
    QSqlQuery q(db.sql());
    QVariantMap params;
    params = m_params;
    runStatement(db, q, SQL.join(QLatin1Char('\n')), params);
    m_rowsAffected = q.numRowsAffected();
    return m_rowsAffected;
}

// ---------------------------------------------------------------- Table

Table::Table(const QString &databaseName, QObject *parent) : DataSet(databaseName, parent) {}

// Filter is parenthesised, and master links become M0, M1… in the master map's key order. For
// example, table T, Filter "x > 1" and master key CODICE give SELECT * FROM T WHERE (x > 1) AND
// CODICE = :M0, with M0 bound to the master's value. IndexFieldNames is a semicolon list turned
// into ORDER BY.
QString Table::selectStatement(QVariantMap &params)
{
    QString sql = QStringLiteral("SELECT * FROM ") + TableName;
    QStringList conds;
    if (!Filter.isEmpty())
        conds << QLatin1Char('(') + Filter + QLatin1Char(')');
    const QVariantMap fromMaster = masterValues();
    int n = 0;
    for (auto it = fromMaster.constBegin(); it != fromMaster.constEnd(); ++it, ++n) {
        const QString p = QStringLiteral("M%1").arg(n);
        conds << it.key() + QStringLiteral(" = :") + p;
        params.insert(p, it.value());
    }
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    if (!IndexFieldNames.isEmpty()) {
        QStringList order;
        for (const QString &f : IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            order << f.trimmed();
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

} // namespace db
