#pragma once
// Sibling programs: looked up by name and run with an argument list, waited for.

#include <QString>
#include <QStringList>

namespace process
{

// The program's file in a folder: as named, then without ".exe", then ignoring case.
// Empty when there is none.
QString findProgram(const QString &folder, const QString &name);

// Runs a program with its arguments (never through a shell) and waits for it to end.
// Returns its exit code, or -1 when it could not start.
int runAndWait(const QString &program, const QStringList &arguments);

} // namespace process
