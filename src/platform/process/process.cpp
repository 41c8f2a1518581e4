/*
 * Finds a program's file in a folder and runs a program to completion. findProgram tries the exact
 * names first and only then lists the folder to match ignoring case; runAndWait blocks with no
 * timeout, the child's output going straight to this process's own channels.
 */
#include "platform/process/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace process
{

QString findProgram(const QString &folder, const QString &name)
{
    QString dirPath = folder;
    dirPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dirPath.isEmpty())
        dirPath = QStringLiteral(".");
    const QDir dir(dirPath);
    QStringList candidates{name};
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidates << name.chopped(4);
    for (const QString &c : candidates) {
        const QFileInfo fi(dir.filePath(c));
        if (fi.isFile())
            return fi.absoluteFilePath();
    }
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &c : candidates)
        for (const QString &e : entries)
            if (e.compare(c, Qt::CaseInsensitive) == 0)
                return dir.absoluteFilePath(e);
    return QString();
}

int runAndWait(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1))
        return -1;
    p.waitForFinished(-1);
    // A program that crashed counts as -1, the same as one that never started.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace process
