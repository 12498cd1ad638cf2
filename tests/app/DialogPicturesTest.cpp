// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the dialogs for people (the README, reviews), not asserts:
// run with --gtest_also_run_disabled_tests and T3_SHOTS_DIR set.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPixmap>

#include "app/AboutDialog.h"
#include "app/ConnectDialog.h"
#include "app/SplashDialog.h"
#include "tests/support/QtTestKit.h"

// Shows three dialogs and saves a picture of each as PNG, with sample texts put in by hand, so no
// session is needed. The files go to the folder in T3_SHOTS_DIR, or to the system's temporary
// folder when that is not set.
TEST(Pictures, DISABLED_Dialogs) {
    const QString dir = qEnvironmentVariable("T3_SHOTS_DIR", QDir::tempPath());
    TdlgConnect connect;
    connect.SetPorts(
        {QStringLiteral("/dev/ttyUSB0: CP2102 USB to UART Bridge"), QStringLiteral("/dev/ttyS0")});
    connect.SetPortText(QStringLiteral("/dev/ttyUSB0: CP2102 USB to UART Bridge"));
    connect.SetPhoneText(QStringLiteral("+79001234567"));
    connect.show();
    // QPixmap::save creates no folders and returns false when it cannot write, so a missing target
    // folder fails the test.
    EXPECT_TRUE(connect.grab().save(dir + QStringLiteral("/dialog-connect.png")));
    TdlgSplash splash;
    // In a session this label holds the progress line.
    splash.findChild<QLabel*>(QStringLiteral("Panel2"))
        ->setText(QStringLiteral("Ожидания регистрации в сети: AT+CREG"));
    splash.show();
    EXPECT_TRUE(splash.grab().save(dir + QStringLiteral("/dialog-splash.png")));
    TFormAbout about;
    about.show();
    EXPECT_TRUE(about.grab().save(dir + QStringLiteral("/dialog-about.png")));
}
