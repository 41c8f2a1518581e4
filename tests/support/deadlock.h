#pragma once
// A real deadlock on the test server, made at a chosen statement of a unit under test: the
// unit's connection takes row 1 of a scratch table, another workstation (this program run again
// as a process of its own, heavier, so that the server picks the unit as the victim; started at
// the first deadlock and kept for the others) takes row 2 and waits for row 1, and the unit then
// asks for row 2.

#include "platform/db/database.h"

#include <QProcess>
#include <QString>
#include <functional>
#include <memory>

namespace testdb
{

class Deadlocks
{
  public:
    // Makes the scratch table on the server database `location`.
    explicit Deadlocks(db::Database &db, const QString &location);
    ~Deadlocks();
    // Before the statement number `at` (from 1) of every unit, or of the first unit only,
    // deadlocks the unit's connection. `at` 0 only counts the statements.
    void arm(int at, bool everyRun);
    // Statements run inside transactions since arm (in every run), and deadlocks made.
    int statements() const { return m_seen; }
    int made() const { return m_made; }

  private:
    void deadlock(db::Database &db);
    QString m_location;
    std::unique_ptr<QProcess> m_altra;
    int m_at = 0;
    bool m_every = false;
    int m_seen = 0;
    int m_inRun = 0;
    int m_made = 0;
};

} // namespace testdb
