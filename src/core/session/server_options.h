#pragma once
// What the program needs of a MariaDB server that its schema and statements cannot set for
// themselves, checked when the archive is connected: InnoDB tables (transactions and row locks)
// and table names that the server finds as the archive stores them (lower_case_table_names).
// A database that holds tables but no archive the server can read gets no new tables: a server
// option changed under an archive would otherwise make a second, empty one beside it.

#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The server's settings that matter, and the tables of the archive's database as the server
// lists them.
struct STATO_SERVER {
    int lowerCaseTableNames = 0;
    QString motorePredefinito; // default_storage_engine
    QString database;          // the database looked in
    QStringList tabelle;       // every table and view listed, as spelt on the server
    QStringList nonApribili;   // listed, but the server opens no table by that name
    // The rows of each of the archive's tables, by the listed name, read only where the database
    // holds the archive's tables in two spellings; -1 where the server cannot read them.
    QHash<QString, qint64> righe;
};

STATO_SERVER LEGGI_STATO_SERVER(db::Database &db);

// An Italian message naming what the server lacks or what keeps the program from the archive
// (with the lower_case_table_names value the archive was made with); empty when none. Table
// names are compared with the schema's spelling.
QString OPZIONE_SERVER_MANCANTE(const STATO_SERVER &stato);

// True when the database holds no table at all: the only one where a new archive is made.
bool DATABASE_VUOTO(const STATO_SERVER &stato);
