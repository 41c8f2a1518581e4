#pragma once
// The program's main archive: its connection name and the open connection.

#include "platform/db/database.h"

#include <QString>

// The connection name of the main archive (also the data sets' default connection).
inline const QString ARCHIVIO_DATI = QStringLiteral("ARCHIVIO_DATI");

// The connection of the main archive (throws db::DbError when it is not open).
inline db::Database &archivio()
{
    return db::Database::byName(ARCHIVIO_DATI);
}
