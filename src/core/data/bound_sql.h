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
// follow on every backend), then read forward.
class Rows
{
  public:
    Rows(db::Database &db, const QString &sql, const QVariantList &values = {});
    bool next();
    int size() const { return int(m_rows.size()); }
    QVariant value(int column) const;
    bool isNull(int column) const { return value(column).isNull(); }
    int integer(int column) const { return value(column).toInt(); }
    double number(int column) const { return value(column).toDouble(); }
    QString text(int column) const { return value(column).toString(); }
    QDate date(int column) const;

  private:
    std::vector<QVector<QVariant>> m_rows;
    int m_row = -1;
};

// Runs a statement without rows; returns the rows affected. Throws db::DbError.
int exec(db::Database &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row (null when none).
QVariant scalar(db::Database &db, const QString &sql, const QVariantList &values = {});

// " FOR UPDATE" on the server inside a transaction (the rows read stay locked until the
// commit); empty on SQLite, whose transactions hold the write lock from their start, and
// outside a transaction.
QString forUpdate(db::Database &db);

// A day as a date value (time 00:00:00), as date columns of the day are bound.
QVariant day(const QDate &date);

// The same text as the SQL, with each "?" (outside quotes) as the backend binds that value.
QString marked(db::Database &db, const QString &sql, const QVariantList &values);

} // namespace bound
