#pragma once
// The program's main archive.

#include "platform/db/database.h"

// The connection of the main archive (throws db::DbError when it is not open).
inline db::Database &archivio()
{
    return db::Database::byName(db::ARCHIVIO_DATI);
}
