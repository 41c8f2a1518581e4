#pragma once
// Jet column lists ("( CODICE INTEGER CONSTRAINT IDXCODICE PRIMARY KEY, NOTA TEXT(50) NULL )")
// and the DDL they become on SQLite and on MariaDB.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace schema
{

enum class Dialetto { SQLite, MariaDB };

Dialetto dialettoDi(db::Backend backend);

// One column of a Jet column list.
struct ColonnaJet {
    QString nome;
    QString tipo;        // Jet type in upper case: INTEGER, TEXT, MEMO, DOUBLE, LOGICAL, DATE ...
    int dimensione = 0;  // the n of TEXT(n); 0 when not given
    bool chiave = false; // declared "CONSTRAINT ... PRIMARY KEY" or "PRIMARY KEY"
    QString predefinito; // numeric DEFAULT, empty when none
};

// "NOME TIPO[(n)] [NULL] [CONSTRAINT x PRIMARY KEY] [DEFAULT v]"; throws std::invalid_argument
// on an empty name or a type that is not a Jet type.
ColonnaJet leggiColonna(const QString &definizione);
// A column list with or without its outer parentheses, columns separated by commas.
QList<ColonnaJet> leggiElencoColonne(const QString &elenco);

// The column's type on the backend: text compares ignoring case on both, Jet FLOAT is 8 bytes,
// DATE holds a time, booleans are small integers.
QString tipoSql(const ColonnaJet &colonna, Dialetto dialetto);
// A column or database name quoted for the backend (the schema has a column named DEFAULT).
QString nomeSql(const QString &nome, Dialetto dialetto);
// Name, type and default as a CREATE TABLE or ADD COLUMN clause.
QString definizioneSql(const ColonnaJet &colonna, Dialetto dialetto);

// CREATE TABLE with the columns in order and, when chiave is not empty, a primary key on it;
// on MariaDB the table is qualified by the database when given, and the key clause is
// "PRIMARY KEY  USING BTREE(`col`)".
QString creaTabellaSql(const QString &tabella, const QList<ColonnaJet> &colonne, const QString &chiave,
                       Dialetto dialetto, const QString &database = QString());
QString aggiungiColonnaSql(const QString &tabella, const ColonnaJet &colonna, Dialetto dialetto);
// An index made only when missing. SQLite index names are global, so there the name carries
// the table: one index name of the upgrade serves three tables.
// condizione (SQLite only) makes it a partial index of the rows that meet it.
QString creaIndiceSql(const QString &nome, const QString &tabella, const QStringList &colonne,
                      Dialetto dialetto, const QString &condizione = QString());

} // namespace schema
