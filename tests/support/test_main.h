#pragma once
// The main() of a logic test program: a QGuiApplication (offscreen) around GoogleTest; no
// widgets. Include once, in the test file; form tests include test_main_forms.h instead. A
// program started again as another workstation runs its helper (support/helper_process.h).
// Password hashes are made at the least cost (support/service_override.h).

#include <QGuiApplication>
#include <gtest/gtest.h>

#include "reservations/services.h"
#include "support/helper_process.h"
#include "support/service_override.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    INSTALLA_SERVIZI_PRENOTAZIONI();
    testservizi::HASH_PASSWORD_ECONOMICI();
    if (const int helper = testmain::runHelper(app.arguments()); helper >= 0)
        return helper;
    ::testing::InitGoogleTest(&argc, argv);
    testdb::leaveOutSQLiteCasesOnRequest();
    ::testing::AddGlobalTestEnvironment(new testdb::ReleaseUpgradedArchives);
    return RUN_ALL_TESTS();
}
