// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "registry/SessionRecorder.h"

// What the program's settings file (current.ini, section [Registry]) says of
// the unit registry, for the window and t3cli alike:
//   Url=        where it is (see TRegistryLocation::Parse; empty: the default)
//   LockWait=   ms to wait for a SQLite file another program holds locked
//   WaitAtEnd=  ms a session's unwritten records may wait after its end
//   KeyFile=    the key the GPRS passwords are sealed with (empty: the default,
//               registry.key in the settings folder)
struct TRegistrySettings {
    QString url;
    QString keyFile;
    TRecorderTiming timing;
};

// A file that is missing or unreadable gives the defaults.
TRegistrySettings ReadRegistrySettings(const QString& currentIni);

// The key file these settings name, else TRegistryKey::DefaultPath(configDir).
QString RegistryKeyFile(const TRegistrySettings& settings, const QString& configDir);
