#pragma once
// Lines the report layer writes to the program's log (a bar code that cannot be printed, a
// picture refused). The program hands its log in with setLogSink; without one they go to
// qWarning.

#include <QString>
#include <functional>

namespace report
{

using LogSink = std::function<void(const QString &line)>;

void setLogSink(LogSink sink);
void writeLog(const QString &line);

} // namespace report
