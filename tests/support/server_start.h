#pragma once
// Start-up on a server: a server database with its schema, and the settings that point the
// installation at it.

#include "support/testdb.h"

#include <memory>

namespace testdb
{

// A server database brought up to date as an earlier start would have left it (a server
// reached directly gets no upgrade at start): the program's upgraded schema of
// UpgradedArchive (installation 1000) with the upgrade's flags in the current user's registry,
// put back as it was when the result is destroyed. Its
// connection is closed; the caller's start connects again. Resets IMPOSTAZIONI.
std::unique_ptr<TestDatabase> preparedServer(db::Backend backend);

// Writes to the registry the kind of access and the connection values that reach the server
// database: TIPO_DATABASE 2 with the direct server settings, or 1 with the ODBC source's values.
void pointSettingsAtServer(db::Backend backend, const db::ConnectionParams &p,
                           const QString &installationCode);

} // namespace testdb
