#pragma once

#include <QString>

#include "registry/SessionRecorder.h"

// What the program's settings file (current.ini, section [Registry]) says of
// the unit registry, for the window and t3cli alike:
//   Url=        where it is (see TRegistryLocation::Parse; empty: the default)
//   LockWait=   ms to wait for a SQLite file another program holds locked
//   WaitAtEnd=  ms a session's unwritten records may wait after its end
struct TRegistrySettings {
    QString url;
    TRecorderTiming timing;
};

// A file that is missing or unreadable gives the defaults.
TRegistrySettings ReadRegistrySettings(const QString& currentIni);
