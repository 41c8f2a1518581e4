#pragma once
// Jet (Access) SQL made readable by the real backends: text rewrites for SQLite and MariaDB,
// and the Jet functions that SQLite lacks.

#include <QSqlDatabase>
#include <QString>

namespace db
{

// Rewrites a Jet statement into SQLite's dialect; text inside string literals stays as written
// (LIKE patterns aside), and :NAME / ? parameters pass through untouched.
QString adaptToSqlite(const QString &jetSql);

// Rewrites a statement for MariaDB: raw Jet, or Jet already rewritten by TRADUCI_SQL (dialect 1
// or 2). Applying it to its own output changes nothing.
QString adaptToMariaDB(const QString &sql);

// Registers Val, Format, Mid, Left, Nz, Year ... on an open SQLite connection; false when the
// connection is not an open SQLite one.
bool registerJetFunctions(QSqlDatabase &sqlite);

} // namespace db
