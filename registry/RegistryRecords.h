// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the unit registry keeps: the units by IMEI, the sessions with them,
// and what each session did (settings read or written, backups, firmware,
// history, GPS data). Times are UTC.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// How a session ended, as the registry writes it.
namespace t3result {
inline constexpr const char* Done = "done";
inline constexpr const char* Failed = "failed";
inline constexpr const char* Cancelled = "cancelled";
inline constexpr const char* LineLost = "line-lost";
// A session whose end was never recorded (the program ended first).
inline constexpr const char* Open = "open";
// An operation that ran only in part (some parameters or blocks not written).
inline constexpr const char* Incomplete = "incomplete";
}  // namespace t3result

// What an event is.
namespace t3event {
inline constexpr const char* Read = "read";
inline constexpr const char* Write = "write";
inline constexpr const char* Backup = "backup";
inline constexpr const char* Flash = "flash";
inline constexpr const char* History = "history";
inline constexpr const char* GpsSave = "gps-save";
inline constexpr const char* GpsLoad = "gps-load";
}  // namespace t3event

// A session as it began: the unit it reached and how.
struct TSessionStart {
    QDateTime started;
    QString imei;  // empty when the unit's build does not tell it
    QString hardware;
    QString flash;
    QString version;
    QString link;  // "cable" or "gsm"
    QString phone;
    QString port;
    QString program;  // "t3config 0.1.0", "t3cli 0.1.0"
    QString login;
    QString host;
};

struct TSessionEnd {
    QDateTime ended;
    QString result;  // t3result
    QString reason;  // what ended it, when it was not the user
};

// One thing a session did. `detail` holds what belongs to the kind (the
// pages, the parameters that failed, the image and its blocks, the file).
struct TRegistryEvent {
    QString uid;
    QDateTime at;
    QString kind;    // t3event
    QString result;  // t3result
    QJsonObject detail;
    // Settings reads, writes and backups: the settings file as the pages
    // saved it (Windows-1251 bytes), the pages it holds, and whether every
    // parameter of them was read (or written and read back equal).
    bool hasSettings = false;
    QByteArray settings;
    QStringList pages;
    bool complete = false;
};

// One record as the recorder hands it to the database, in session order.
struct TRegistryRecord {
    enum class TKind { Start, Event, End };
    TKind kind = TKind::Event;
    QString sessionUid;
    int seq = 0;  // the record's place in its session
    TSessionStart start;
    TRegistryEvent event;
    TSessionEnd end;
    // The session's IMEI, repeated on its events.
    QString imei;
};

// ---- what the registry answers ----

// One line of the units list.
struct TUnitRow {
    QString imei;
    QString objectNumber;
    QString version;
    QString hardware;
    QString flash;
    QDateTime lastSession;
    QString lastResult;    // the last session's t3result
    int lastProblems = 0;  // operations of that session that failed
};

// A value that differs between two recorded configurations (secrets masked).
struct TSettingsDifference {
    QString section;
    QString key;
    QString before;
    QString after;
};

struct TTimelineEvent {
    QString uid;
    QDateTime at;
    QString kind;
    QString result;
    QJsonObject detail;
    bool hasSettings = false;
    QStringList pages;
    bool complete = false;
    // What differed from the unit's configuration recorded before it; no
    // such configuration for the unit's first.
    std::vector<TSettingsDifference> changes;
    bool firstConfiguration = false;
};

struct TTimelineSession {
    QString uid;
    TSessionStart start;
    QDateTime ended;  // invalid while open
    QString result;
    QString reason;
    std::vector<TTimelineEvent> events;
};

struct TUnitTimeline {
    TUnitRow unit;
    std::vector<TTimelineSession> sessions;  // oldest first
};

// A configuration as recorded, ready to be shown or saved as a file.
struct TRecordedConfiguration {
    QString eventUid;
    QString imei;
    QDateTime at;
    QString kind;
    QStringList pages;
    bool complete = false;
    // The file as recorded, the passwords opened; those the key could not
    // open are left out and named here ("formGPRS/etPswd").
    QByteArray settings;
    QStringList unknownSecrets;
};
