/*
 * One function-local static sink takes every writeLog line; until setLogSink sets one, lines go to
 * qWarning.
 */
#include "platform/report/log.h"

#include <QDebug>

namespace report
{
namespace
{
LogSink &sink()
{
    static LogSink current;
    return current;
}
} // namespace

void setLogSink(LogSink newSink)
{
    sink() = std::move(newSink);
}

void writeLog(const QString &line)
{
    if (sink())
        sink()(line);
    else
        qWarning().noquote() << line;
}

} // namespace report
