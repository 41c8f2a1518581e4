#pragma once
// The archive as the schema upgrade leaves a new one, upgraded once per test program and handed
// to each test as its own copy: a test that needs the program's tables asks for one of these in
// place of a new database and AGGIORNA_STRUTTURA_DATABASE().
//
//   std::unique_ptr<testdb::TestDatabase> archivio = testdb::UpgradedArchive::copyFor(backend);
//
// The upgrade runs with IMPOSTAZIONI's ZUPCOD, CODICEDITTA, NOTE_ARTICOLO and DB_Secondario as
// they are at the call (any user; the upgrade itself runs as "admin"); other values of those
// settings make another upgraded archive. The upgrade's log and registry flags stay with the
// upgraded original (copyFileTo and copyFlagsFor hand the flags on to the current user's
// registry); what the upgrade says does not reach a test's recording notifier. Tests of the upgrade itself
// keep running AGGIORNA_STRUTTURA_DATABASE on a TestDatabase.

#include "support/testdb.h"

#include <gtest/gtest.h>
#include <memory>

namespace testdb
{

class UpgradedArchive
{
  public:
    // SQLite: a copy of the upgraded file in the copy's own temporary folder, open under `name`.
    // MariaDB / ODBC: the program's one upgraded schema of that backend, open under `name`;
    // when the copy is destroyed every table a test changed (rows, counters, columns, indexes,
    // tables added or dropped) is put back as the upgrade left it. One copy per backend at a time.
    static std::unique_ptr<TestDatabase> copyFor(db::Backend backend = db::Backend::SQLite,
                                                 const QString &name = QStringLiteral("ARCHIVIO_DATI"));

    // Copies the upgraded SQLite file to `file`, and the upgrade's flags to the current user's
    // registry: a start that finds the archive there upgrades nothing new. False when the copy fails.
    static bool copyFileTo(const QString &file);

    // Writes the flags the upgrade of the backend's archive left (the columns it added, under
    // the installation's ERRORI key) to the current user's registry, as the start that upgraded
    // it would have left them.
    static void copyFlagsFor(db::Backend backend);

    // Drops the upgraded server schemas; the test main calls it after the last test.
    static void release();
};

// Calls UpgradedArchive::release() after the last test (installed by the test mains).
class ReleaseUpgradedArchives : public ::testing::Environment
{
  public:
    void TearDown() override { UpgradedArchive::release(); }
};

} // namespace testdb
