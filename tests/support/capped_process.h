#pragma once
// Hostile files are read in a process of their own with its memory capped: the test starts its own
// program again for itself alone (--gtest_filter), with the address space limited, and passes
// when that run passes. A crash, a hang or a run over the cap fails the test with the child's
// output.
//
//   TEST_P(Ostili, Casi)
//   {
//       if (!testmain::inProcessoLimitato())
//           return; // the parent: the child ran the cases
//       ... the cases ...
//   }

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace testmain
{

inline constexpr const char *kVariabileProcessoLimitato = "ZUP_TEST_PROCESSO_LIMITATO";

// True in the child, whose address space is now capped at `byte`: it runs the cases. False in
// the parent, which ran the child and checked its outcome.
inline bool inProcessoLimitato(qint64 byte = 1LL << 30, int secondi = 300)
{
    if (qEnvironmentVariableIsSet(kVariabileProcessoLimitato)) {
        const rlimit limite{rlim_t(byte), rlim_t(byte)};
        EXPECT_EQ(::setrlimit(RLIMIT_AS, &limite), 0);
        return true;
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString nome =
        QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(kVariabileProcessoLimitato), QStringLiteral("1"));
    QProcess figlio;
    figlio.setProcessEnvironment(ambiente);
    figlio.setProcessChannelMode(QProcess::MergedChannels);
    figlio.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + nome});
    const bool finito = figlio.waitForStarted() && figlio.waitForFinished(secondi * 1000);
    if (!finito)
        figlio.kill();
    figlio.waitForFinished();
    const QByteArray uscita = figlio.readAll();
    EXPECT_TRUE(finito) << "the capped run did not end in " << secondi << " s\n" << uscita.toStdString();
    EXPECT_EQ(figlio.exitStatus(), QProcess::NormalExit) << uscita.toStdString();
    EXPECT_EQ(figlio.exitCode(), 0) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains("[  PASSED  ] 1 test")) << uscita.toStdString();
    return false;
}

} // namespace testmain
