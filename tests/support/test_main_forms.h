#pragma once
// The main() of a form test program: a QApplication (offscreen) with the widget side of the
// logic installed, as at the program's start, around GoogleTest, with the net that fails a test
// left waiting on a modal window (support/form_windows.h). Include once, in the test file.
// Password hashes are made at the least cost (support/service_override.h).

#include "core/ui/application.h"
#include "core/ui/widget_seams.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "reservations/services.h"
#include "support/form_windows.h"
#include "support/helper_process.h"
#include "support/service_override.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ApplicazioneZup app(argc, argv);
    installaInterfacciaGrafica();
    INSTALLA_SERVIZI_PRENOTAZIONI();
    testservizi::HASH_PASSWORD_ECONOMICI();
    if (const int helper = testmain::runHelper(app.arguments()); helper >= 0)
        return helper;
    ::testing::InitGoogleTest(&argc, argv);
    testdb::leaveOutSQLiteCasesOnRequest();
    ::testing::AddGlobalTestEnvironment(new testdb::ReleaseUpgradedArchives);
    ::testing::UnitTest::GetInstance()->listeners().Append(new formtest::FineTest);
    GuardiaModali guardia;
    return RUN_ALL_TESTS();
}
