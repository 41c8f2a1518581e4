#pragma once
// Tests with several workstations start their own program again as the other workstation, with
// a flag as first argument. The test file names the function that flag runs; the test main
// (test_main.h, test_main_forms.h) runs it in place of the tests:
//
//   int aiutante(const QStringList &args); // args as QCoreApplication::arguments(), flag at 1
//   const testmain::HelperProcess kAiutante("--helper", aiutante);

#include <QString>
#include <QStringList>
#include <map>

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

// The exit code of the helper the first argument names, or -1 when it names none.
inline int runHelper(const QStringList &args)
{
    if (args.size() < 2)
        return -1;
    const auto it = helperFunctions().find(args[1]);
    return it == helperFunctions().end() ? -1 : it->second(args);
}

} // namespace testmain
