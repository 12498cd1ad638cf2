// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the deployment defaults are taken from: the build tree's or a
// portable copy's file beside the program, else the administrator's in the
// system's settings folder; the user's file overrides either key by key.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ui/AppPaths.h"
#include "ui/DeploymentDefaults.h"

namespace {

void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(AppPaths, DefaultsBesideTheProgramWinOverTheSystemsAndTheUsersOverBoth) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString system = dir.filePath(QStringLiteral("etc/t3config/defaults.ini"));
    QDir().mkpath(program);
    Write(system, "[formGPRS]\netAccessPoint=system\netIp=192.0.2.1\n");

    const TAppPaths installed = TAppPaths::FromEnvironment(program, system);
    EXPECT_EQ(installed.InstalledDefaults(), system);

    Write(program + QStringLiteral("/defaults.ini"), "[formGPRS]\netAccessPoint=beside\n");
    const TAppPaths buildTree = TAppPaths::FromEnvironment(program, system);
    EXPECT_EQ(buildTree.InstalledDefaults(), program + QStringLiteral("/defaults.ini"));

    Write(installed.UserDefaults(), "[formGPRS]\netIp=192.0.2.99\n");
    const TDeploymentDefaults fromSystem(installed.InstalledDefaults(), installed.UserDefaults());
    EXPECT_EQ(fromSystem.Value(QStringLiteral("formGPRS"), QStringLiteral("etAccessPoint")),
              QStringLiteral("system"));
    EXPECT_EQ(fromSystem.Value(QStringLiteral("formGPRS"), QStringLiteral("etIp")),
              QStringLiteral("192.0.2.99"));
    QFile::remove(installed.UserDefaults());
}

TEST(AppPaths, TheInstalledProgramsDefaultsAreInTheSystemsSettingsFolder) {
    // /etc/t3config/ for the package (prefix /usr), <prefix>/etc/t3config/ else.
    const QString path = TAppPaths::SystemDefaults();
    EXPECT_TRUE(path.endsWith(QStringLiteral("etc/t3config/defaults.ini"))) << path.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_EQ(TAppPaths::FromEnvironment(QStringLiteral("/nonexistent/bin")).InstalledDefaults(),
              path);
}
