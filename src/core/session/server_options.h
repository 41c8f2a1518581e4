#pragma once
// What the program needs of a MariaDB server that its schema and statements cannot set for
// themselves, checked when the archive is connected: InnoDB tables (transactions and row locks)
// and table names that the server finds as the archive stores them (lower_case_table_names).

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

// The server's settings that matter, and the tables of the archive as the server lists them.
struct STATO_SERVER {
    int lowerCaseTableNames = 0;
    QString motorePredefinito; // default_storage_engine
    QStringList tabelle;
};

STATO_SERVER LEGGI_STATO_SERVER(db::Database &db);

// An Italian message naming the server option the program relies on and the server lacks;
// empty when none. Table names are compared with the schema's spelling.
QString OPZIONE_SERVER_MANCANTE(const STATO_SERVER &stato);
