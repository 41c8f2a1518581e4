#pragma once
// Tests with several workstations start their own program again as the other workstation, with
// a flag as first argument (startHelper). The test file names the function that flag runs; the
// test main (test_main.h, test_main_forms.h) runs it in place of the tests:
//
//   int aiutante(const QStringList &args); // args as QCoreApplication::arguments(), flag at 1
//   const testmain::HelperProcess kAiutante("--helper", aiutante);
//   auto altra = testmain::startHelper({"--helper", ...});

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>

namespace testmain
{

using HelperFunction = int (*)(const QStringList &args);

inline std::map<QString, HelperFunction> &helperFunctions()
{
    static std::map<QString, HelperFunction> h;
    return h;
}

struct HelperProcess {
    HelperProcess(const char *flag, HelperFunction function)
    {
        helperFunctions()[QString::fromLatin1(flag)] = function;
    }
};

// Starts this test program again as the other workstation: args are the flag of its helper and
// that helper's arguments. Its standard output is kept for the test to read; its error output goes
// to the test's, unless channels says otherwise. waitForStarted() tells whether it started.
inline std::unique_ptr<QProcess>
startHelper(const QStringList &args, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(channels);
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}

// The exit code of the helper the first argument names, or -1 when it names none.
inline int runHelper(const QStringList &args)
{
    if (args.size() < 2)
        return -1;
    const auto it = helperFunctions().find(args[1]);
    return it == helperFunctions().end() ? -1 : it->second(args);
}

// A line of the helper's report on its standard output, sent at once: the test reads it as it comes.
inline void writeLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Waits until the file exists (the other side's signal); false when timeoutMs ran out first.
inline bool waitForFile(const QString &file, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(file)) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace testmain
