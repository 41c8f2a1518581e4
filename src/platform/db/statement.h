#pragma once
// Internal helpers of the db layer: running a statement on a backend.

#include "platform/db/database.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariantMap>
#include <functional>

namespace db
{

// Rewrites a Jet statement for the backend (SQLite: Jet constructs it lacks; MariaDB: what
// the dialect rewrite left).
QString adaptStatement(Backend backend, const QString &jetSql, const QSet<QString> &yesNo = {});
// The same for the connection's backend (Jet's True written as -1 needs its Yes/No columns).
QString adaptStatement(Database &db, const QString &jetSql);

// Replaces :NAME placeholders outside literals with "?" (or what marker gives for the name),
// listing the names in order.
QString positionalPlaceholders(const QString &sql, QStringList &names,
                               const std::function<QString(const QString &)> &marker = {});

// Turns a value into the form it is bound in: SQLite dates as "yyyy-MM-dd hh:mm:ss", text
// through ODBC as UTF-8 bytes (see Database::placeholder), NUL characters left out.
QVariant bindableValue(Backend backend, const QVariant &v);
// True for what a driver binds as NULL: a null variant, or a null string, byte array, date or
// time held in one (a field set to QString() is stored as NULL, so it compares as NULL).
bool isNullValue(const QVariant &v);
// Two values of a field are the same (both NULL, or equal with the same text).
bool sameFieldValue(const QVariant &a, const QVariant &b);
// Turns a fetched value into the common form (SQLite date texts into QDateTime; a Null of the
// server, typed by its column, into the null text SQLite gives).
QVariant normalizeValue(Backend backend, const QVariant &v);

// The columns the "?" marks of a writing statement (INSERT, UPDATE, DELETE) are assigned to or
// compared with, as far as its text shows them; empty for any other statement.
QVector<BoundColumn> readBoundColumns(const Database &db, const QString &statement);
// Checks each value against its column (whole where assigned, its type where compared); throws
// DbError (isInvalidValue()) with the column's message.
void checkBoundValues(const QVector<BoundColumn> &columns, const QVariantList &values);

// True for a statement that may change a table's layout (ALTER, CREATE, DROP).
bool changesLayout(const QString &statement);
// The one table whose layout such a statement changes, when it changes no other: ALTER TABLE t
// (not a rename), CREATE TABLE t, CREATE INDEX ... ON t; empty for any other statement.
QString layoutTable(const QString &statement);
// Forgets what the connection read of the tables such a statement may change: of its one table
// (layoutTable), else of every table.
void forgetLayout(Database &db, const QString &statement);

// True for a statement that only reads: a SELECT (or WITH) that makes no table (no INTO).
bool onlyReads(const QString &statement);

// The statement without its closing ORDER BY, for counting its rows: the order of the outermost
// query only (not one inside parentheses or quotes), and only when no LIMIT follows it.
QString withoutFinalOrder(const QString &statement);

// Adapts (unless native), binds by name and executes; throws DbError on failure.
void runStatement(Database &db, QSqlQuery &q, const QString &statement, const QVariantMap &params,
                  bool native = false);

// Registers the Jet functions and the pragmas on a new SQLite connection.
void prepareSqliteConnection(QSqlDatabase &s);

} // namespace db
