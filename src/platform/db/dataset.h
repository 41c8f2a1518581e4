#pragma once
// Data sets of the database stand-in: a query whose SQL is a list of lines with :NAME
// parameters, and a table; both navigable, read by field name, and live-editable by key.

#include "platform/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db
{

class DataSet;

// One field of the current row. Cheap to copy; valid while the data set is open.
class Field
{
  public:
    Field(DataSet *ds, int index) : m_ds(ds), m_index(index) {}

    QString FieldName() const;
    int Index() const { return m_index; }
    QVariant Value() const;
    // The value as read, before the pending edit (Null for a row being inserted).
    QVariant OldValue() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;

    // Writes need the data set in Edit or Insert state.
    void SetValue(const QVariant &v);
    void SetAsString(const QString &v) { SetValue(v); }
    void SetAsInteger(qint64 v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsBoolean(bool v) { SetValue(v ? 1 : 0); }
    void SetAsDateTime(const QDateTime &v) { SetValue(v); }
    void Clear() { SetValue(QVariant()); }

  private:
    DataSet *m_ds;
    int m_index;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// The rows read, as one flat array of cells.
class RowStore
{
  public:
    void reset(int width)
    {
        m_width = width;
        m_count = 0;
        m_cells.clear();
    }
    void clear() { reset(m_width); }
    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const QVariant &cell(int r, int c) const { return m_cells.at(qsizetype(r) * m_width + c); }
    QVariant &cell(int r, int c) { return m_cells[qsizetype(r) * m_width + c]; }
    QVector<QVariant> row(int r) const { return m_cells.mid(qsizetype(r) * m_width, m_width); }
    void setRow(int r, const QVector<QVariant> &v)
    {
        std::copy(v.begin(), v.end(), m_cells.begin() + qsizetype(r) * m_width);
    }
    void insertRow(int r, const QVector<QVariant> &v)
    {
        m_cells.insert(qsizetype(r) * m_width, m_width, QVariant());
        ++m_count;
        setRow(r, v);
    }
    // A new last row of null cells.
    QVariant *appendEmpty()
    {
        const qsizetype need = m_cells.size() + m_width;
        if (need > m_cells.capacity())
            m_cells.reserve(std::max<qsizetype>(need, m_cells.capacity() * 2));
        m_cells.resize(need);
        ++m_count;
        return m_cells.data() + (m_cells.size() - m_width);
    }
    void removeRow(int r)
    {
        m_cells.remove(qsizetype(r) * m_width, m_width);
        --m_count;
    }

  private:
    QVector<QVariant> m_cells;
    int m_width = 0;
    int m_count = 0;
};
// What a post error handler decides.
enum class PostErrorAction { Fail, Retry, Abort };

class DataSet : public QObject
{
    Q_OBJECT
  public:
    explicit DataSet(const QString &databaseName = QStringLiteral("ARCHIVIO_DATI"),
                     QObject *parent = nullptr);
    ~DataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &n) { setObjectName(n); }
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &n) { m_databaseName = n; }
    Database &DB() const;

    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }
    // Closes and opens again, keeping the position where the row still exists. Closing ends a
    // pending edit: stateChanged is emitted on closing and on opening.
    void Refresh();

    void First();
    void Next();
    void Prior();
    void Last();
    void MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty();
    // The rows of the data set. Rows are read from the cursor as they are asked for; the count
    // comes from the server while some are unread (the same snapshot as the rows).
    int RecordCount();
    // Rows read so far; whether any are still behind the cursor; reading up to a row (0-based,
    // true when it exists).
    int RowsRead() const { return m_rows.size(); }
    bool AllRowsRead() const { return !m_cursor; }
    bool FetchTo(int row) { return fetchMore(row); }
    int RecNo() const { return m_row; } // 0-based position, -1 when empty
    void SetRecNo(int row);
    // Moves to the first row whose fields equal the values (text compares ignore case).
    bool Locate(const QStringList &fields, const QVariantList &values);

    int FieldCount() const { return m_fieldNames.size(); }
    QStringList FieldNames() const { return m_fieldNames; }
    int FieldIndex(const QString &name) const; // -1 when missing
    Field FieldByName(const QString &name);
    Field Fields(int index) { return Field(this, index); }
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    QVariant value(int row, int column);
    QVariant value(int column) const;

    // Calculated fields: declared before Open, filled by OnCalcFields for every row read.
    void AddCalcField(const QString &name);

    // Live editing of the rows of one table, by primary key (by row identity without one).
    bool CanModify() const;
    void Edit();
    void Insert();
    void Append();
    // Writes the pending row. An edit writes the fields that changed, only where the row still
    // holds the values read for them; a row changed or deleted meanwhile writes nothing, reloads
    // the data and throws DbError (isConflict()). A row changed meanwhile is then in edit again,
    // as stored now with the fields changed here put back on it (reappliedConflictMessage()).
    // Values are checked against their columns first.
    void Post();
    // For a table without key: the fields that find a row again after another workstation's
    // change refused its edit (by default CODICE); the edit itself still goes by every value read.
    void SetRereadKey(const QStringList &fields) { m_rereadKey = fields; }
    // Where both workstations changed the same fields (their labels) of a row, true keeps the
    // values typed here; none set: they are kept. Asked when the error's message is first read
    // outside a transaction, and the message then says what the answer did.
    static void setConflictChoice(std::function<bool(const QStringList &fields)> keepOwn);
    // The label of a field in messages about its value (the column's name without one).
    void SetFieldLabel(const QString &field, const QString &label);
    void Cancel();
    // Deletes the current row, found by its key (without one, by every value read). A row deleted
    // or changed meanwhile deletes nothing: the data is read again and DbError (isConflict())
    // thrown; a row still stored (found by its key, else its re-read key) is then current, and
    // one no longer stored makes the error isRowGone() (the current row is then another's).
    // The row deleted leaves memory even where a listener of rowAboutToBeRemoved moves the
    // current row meanwhile; the current row is then that one.
    void Delete();

    // Master-detail: the detail's parameters (or, for a table, the fields in
    // MasterFields) follow the master's current row; the detail reopens on every scroll.
    void SetMasterSource(DataSet *master, const QStringList &masterFields = {},
                         const QStringList &detailFields = {});
    DataSet *MasterSource() const { return m_master; }

    std::function<void(DataSet &)> BeforeOpen;
    std::function<void(DataSet &)> AfterOpen;
    std::function<void(DataSet &)> BeforeClose;
    std::function<void(DataSet &)> AfterClose;
    std::function<void(DataSet &)> OnNewRecord;
    std::function<void(DataSet &)> AfterInsert;
    std::function<void(DataSet &)> BeforePost;
    std::function<void(DataSet &)> AfterPost;
    std::function<void(DataSet &)> BeforeDelete;
    std::function<void(DataSet &)> AfterDelete;
    std::function<void(DataSet &)> AfterScroll;
    std::function<void(DataSet &)> OnCalcFields;
    std::function<PostErrorAction(DataSet &, const DbError &)> OnPostError;

  signals:
    void opened();
    void closed();
    void scrolled();
    void rowChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void stateChanged();

  protected:
    // The statement that selects the rows, with its parameters.
    virtual QString selectStatement(QVariantMap &params) = 0;
    // The table that live edits write to (empty: read-only).
    virtual QString updateTable() const = 0;

  private:
    friend class Field;
    friend class Database;
    void setCurrentValue(int column, const QVariant &v);
    bool fetchMore(int upTo);
    void fetchAll();
    void readRemainingRows();
    void readInBackground();
    void cursorSpent();
    int countRows();
    void afterMove();
    void calc(int row);
    void masterScrolled();
    QVariantMap keyValues(const QVector<QVariant> &row) const;
    // What finds a row read earlier again once the data is read anew: its key, else its re-read key.
    QVariantMap findingKey(const QVector<QVariant> &row) const;
    // The one row holding the key's values; -1 when there is none, or more than one.
    int findRow(const QVariantMap &key);
    void ensureKey();
    QString rowCondition(Database &db, QVariantList &values) const;
    void readBackKey(Database &db);
    void checkValue(Database &db, int column, const QVariant &value) const;
    // After a refused edit, the data read again: the one row holding the key's values in edit,
    // with the fields changed here (base -> mine) put back on it; false when there is none. Where
    // both sides changed a field, `question` asks which version stands and gives the message.
    bool reapply(const QVariantMap &key, const QVector<QVariant> &base, const QVector<QVariant> &mine,
                 std::function<std::optional<QString>()> &question);
    QHash<QString, QString> m_labels; // upper-cased field name -> the label a form shows

    QString m_databaseName;
    DataSetState m_state = DataSetState::Inactive;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex; // upper-cased names
    QHash<QString, int> m_exactIndex; // names as the database gave them
    QVector<QString> m_tableColumn;   // quoted column of the update table behind each field
    QString m_quotedTable;
    QHash<QString, QString> m_insertStatements; // by the shape of the columns written
    Backend m_backend = Backend::SQLite;
    QStringList m_calcFields;
    int m_dbFieldCount = 0;
    RowStore m_rows;
    QVector<QVariant> m_editRow;
    QVector<QVariant> m_originalRow;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_insertAppend = false;
    std::unique_ptr<class QSqlQuery> m_cursor; // rows not fetched yet
    RowReader m_rowReader;                     // how they are read
    Database *m_pendingOn = nullptr;           // where the cursor is listed as a pending read
    QString m_reader;                          // its SQLite reader connection
    QString m_openStatement;                   // what Open ran, for the count of unread rows
    QVariantMap m_openParams;
    int m_total = -1; // the count while rows are unread (-1: not asked yet)
    int m_fetching = 0;
    quint64 m_opening = 0;   // which opening a background read belongs to
    QStringList m_key;       // key columns of the update table
    bool m_useRowId = false; // SQLite rowid for a table without key
    bool m_keyKnown = false;
    QStringList m_rereadKey;

  protected:
    // The detail's link values from the master's current row, by detail field name (upper case).
    QVariantMap masterValues() const;
    QPointer<DataSet> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
};

// A query: SQL lines, :NAME parameters, Open for rows and ExecSQL for other statements.
class Query : public DataSet
{
    Q_OBJECT
  public:
    explicit Query(const QString &databaseName = QStringLiteral("ARCHIVIO_DATI"), QObject *parent = nullptr);

    QStringList SQL;
    // Live queries may be edited; the table written is the first one after FROM.
    bool RequestLive = false;

    // Parameters by name (":NAME" in the text, without the colon here).
    void SetParam(const QString &name, const QVariant &value);
    QVariant Param(const QString &name) const;
    void ClearParams() { m_params.clear(); }
    QStringList ParamNames() const; // in order of appearance in SQL

    // Runs a statement that returns no rows; returns the rows affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

  protected:
    QString selectStatement(QVariantMap &params) override;
    QString updateTable() const override;

  private:
    QVariantMap m_params;
    int m_rowsAffected = 0;
};

// A table: all rows of one table, optionally filtered by master fields and ordered.
class Table : public DataSet
{
    Q_OBJECT
  public:
    explicit Table(const QString &databaseName = QStringLiteral("ARCHIVIO_DATI"), QObject *parent = nullptr);

    QString TableName;
    QString IndexFieldNames; // "A;B": order of the rows
    QString Filter;          // an SQL condition written by the program (never typed text)

  protected:
    QString selectStatement(QVariantMap &params) override;
    QString updateTable() const override { return TableName; }
};

} // namespace db
