#pragma once
// The archive as the schema upgrade leaves a new one, handed to each test as its own copy: a
// test that needs the program's tables asks for one of these in place of a new database and
// AGGIORNA_STRUTTURA_DATABASE().
//
//   std::unique_ptr<testdb::TestDatabase> archivio = testdb::UpgradedArchive::copyFor(backend);
//
// The test command upgrades one SQLite archive and one server schema once (the ctest setup
// test zup_archive_template, which runs makeTemplate) and tells the test programs where they
// are (ZUP_TEST_ARCHIVE_TEMPLATE); a program run without it upgrades its own on first use. The
// upgrade is that of installation 1000, company 1, run by "admin"; a test that needs the upgrade
// of another installation runs AGGIORNA_STRUTTURA_DATABASE on a TestDatabase of its own, as the
// tests of the upgrade do. The upgrade's registry flags stay with the template (copyFileTo and
// copyFlagsFor hand them on to the current user's registry).

#include "support/testdb.h"

#include <gtest/gtest.h>
#include <memory>

namespace testdb
{

class UpgradedArchive
{
  public:
    // SQLite: a copy of the upgraded file in the copy's own temporary folder, open under `name`.
    // MariaDB / ODBC: a database cloned from the server template, open under `name`; when the
    // copy is destroyed every table a test changed (rows, counters, columns, indexes, triggers,
    // tables added or dropped) is put back from the template. Copies held at the same time get
    // databases of their own. The clones of the test command's template outlive the program that
    // made them: a program holds each through a named lock of the server, and the next one takes
    // a free one over, put back as the template has it, rather than cloning anew.
    static std::unique_ptr<TestDatabase> copyFor(db::Backend backend = db::Backend::SQLite,
                                                 const QString &name = QStringLiteral("ARCHIVIO_DATI"));

    // Copies the upgraded SQLite file to `file`, and the upgrade's flags to the current user's
    // registry: a start that finds the archive there upgrades nothing new. False when the copy fails.
    static bool copyFileTo(const QString &file);

    // Writes the flags the upgrade of the backend's archive left (the columns it added, under
    // the installation's ERRORI key, for the current ZUPCOD) to the current user's registry, as
    // the start that upgraded it would have left them.
    static void copyFlagsFor(db::Backend backend);

    // Drops this program's server clones (and the template it made itself); the test mains call
    // it after the last test.
    static void release();

    // Upgrades the template of `backend` (SQLite, or the server) into folder `dir`, replacing
    // what an earlier run left there. The setup program of the test command runs it.
    static void makeTemplate(db::Backend backend, const QString &dir);
};

// Calls UpgradedArchive::release() after the last test (installed by the test mains).
class ReleaseUpgradedArchives : public ::testing::Environment
{
  public:
    void TearDown() override { UpgradedArchive::release(); }
};

} // namespace testdb
