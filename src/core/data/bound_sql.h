#pragma once
// Statements written for every backend at once, with "?" marks and bound values, run on one
// connection without the Jet rewrite: the engine's and the document model's SQL.

#include "platform/db/database.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <vector>

namespace bound
{

// The rows of a SELECT, all fetched at once (so the connection is free for the writes that
// follow on every backend), then read forward. The leading firstRowOnly columns are read from
// the first row only and are null on the others: a header joined to each of its lines.
class Rows
{
  public:
    Rows(db::Database &db, const QString &sql, const QVariantList &values = {}, int firstRowOnly = 0);
    bool next();
    int size() const { return m_count; }
    QVariant value(int column) const;
    bool isNull(int column) const { return value(column).isNull(); }
    int integer(int column) const { return value(column).toInt(); }
    double number(int column) const { return value(column).toDouble(); }
    QString text(int column) const { return value(column).toString(); }
    QDate date(int column) const;

  private:
    // Row after row, m_width values each. A QList grows by moving its memory (SQLite gives no
    // count to make room first): a vector moved each value at every growth.
    QList<QVariant> m_values;
    int m_width = 0;
    int m_count = 0;
    int m_row = -1;
};

// The rows of a SELECT read one at a time and not kept: for long reads (the lines of a large
// document) whose caller writes nothing on the connection before it is done with them. A
// connection found lost runs the SELECT again only when it starts, outside a transaction; rows
// cut off by an error throw DbError.
class Cursor
{
  public:
    Cursor(db::Database &db, const QString &sql, const QVariantList &values = {});
    bool next();
    // True once a row has been read.
    bool anyRow() const { return m_any; }
    QVariant value(int column) const;
    bool isNull(int column) const { return value(column).isNull(); }
    int integer(int column) const { return value(column).toInt(); }
    double number(int column) const { return value(column).toDouble(); }
    QString text(int column) const { return value(column).toString(); }
    QDate date(int column) const;

  private:
    db::Database &m_db;
    QSqlQuery m_query;
    QString m_text;
    db::RowReader m_reader;
    QVector<QVariant> m_row; // the row read last
    bool m_any = false;
};

// Runs a statement without rows; returns the rows affected. Throws db::DbError.
int exec(db::Database &db, const QString &sql, const QVariantList &values = {});
// Inserts the rows (each the values of `columns`, in order) into `table`, some hundred values a
// statement, within every backend's limit on bound values: one round trip a block, not one a row.
void insertRows(db::Database &db, const QString &table, const QString &columns,
                const QList<QVariantList> &rows);
// The first column of the first row (null when none).
QVariant scalar(db::Database &db, const QString &sql, const QVariantList &values = {});

// " FOR UPDATE" on the server inside a transaction (the rows read stay locked until the
// commit); empty on SQLite, whose transactions hold the write lock from their start, and
// outside a transaction.
QString forUpdate(db::Database &db);

// Whether the row of `table` whose `keyColumn` is `key` is stored, read under its lock inside a
// transaction (forUpdate): a row added under it in the same transaction either commits before
// the row's deletion, which waits for this lock, or finds it gone.
bool lockedRowExists(db::Database &db, const QString &table, const QString &keyColumn, const QVariant &key);

// A day as a date value (time 00:00:00), as date columns of the day are bound.
QVariant day(const QDate &date);

// The same text as the SQL, with each "?" (outside quotes) as the backend binds that value.
QString marked(db::Database &db, const QString &sql, const QVariantList &values);

} // namespace bound
