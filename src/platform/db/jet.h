#pragma once
// Jet (Access) SQL made readable by the real backends: text rewrites for SQLite and MariaDB,
// and the Jet functions that SQLite lacks.

#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace db
{

// Rewrites a Jet statement into SQLite's dialect; text inside string literals stays as written
// (LIKE patterns aside), and :NAME / ? parameters pass through untouched.
// yesNo: upper-case names of the Yes/No columns, whose "= -1" (Jet's True) also matches 1.
QString adaptToSqlite(const QString &jetSql, const QSet<QString> &yesNo = {});

// Rewrites a statement for MariaDB: raw Jet, or Jet already rewritten by TRADUCI_SQL (dialect 1
// or 2). Applying it to its own output changes nothing.
QString adaptToMariaDB(const QString &sql, const QSet<QString> &yesNo = {});

// The text options of a MariaDB table made by CREATE TABLE (character set and collation of
// the text, see kMariaDbCollation), which the adapter gives every CREATE TABLE it sees.
QString mariaDbTableOptions();

// Registers Val, Format, Mid, Left, Nz, Year ... on an open SQLite connection, with LIKE and
// the NOCASE collation as the archive compares text (case ignored, accents kept, Italian
// order); false when the connection is not an open SQLite one.
bool registerJetFunctions(QSqlDatabase &sqlite);

// The version of the text order that NOCASE follows on our connections (the collator's own, with
// the library that gives it: "ICU 72.1 / 153.112.32.0"): text indexes built under another version
// may be ordered otherwise.
QString textOrderVersion();

} // namespace db
