// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The events a front end records, built one way for the window and t3cli
// alike, so that the registry holds the same fields whoever wrote them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "registry/RegistryRecords.h"

class TController;

// What the connection sequence learned of the unit, as a session's start:
// the IMEI, the hardware kind ("Tarvik3", "Tarvik3P") and flash type where
// the unit's build tells them, the version; now as the start time unless
// `started` is given.
TSessionStart SessionStartOf(const TController& controller, const QString& port,
                             const QString& phone, const QString& program,
                             const QDateTime& started = {});

// A settings read, backup or write. `failed` names the parameters the unit
// did not give or take ("formCommon.lbetLat"); `complete` says the file
// holds the unit's values (every parameter read, or written and read back
// equal); `result` is t3result. `file`: the settings file read or written,
// or the backup, when there is one.
struct TSettingsRecord {
    QString kind;  // t3event::Read, Write, Backup
    QStringList pages;
    QByteArray settings;
    QStringList failed;
    bool complete = false;
    QString result;
    QString file;
    // Writes: whether they were read back, and what read back otherwise.
    bool verified = false;
    std::vector<TSettingsDifference> differences;
    QString backup;
    // Writes: the parameters the unit took and those never sent, as the
    // write's report names them ("formGPRS.etPort").
    QStringList written;
    QStringList notWritten;
    // Keys of `settings` that are the pages' own state, not the unit's
    // ("section/key"): left out of what the record changed.
    QStringList stateKeys;
};
TRegistryEvent SettingsEvent(const TSettingsRecord& r);

struct TFlashRecord {
    QString source;        // "built-in" or "file"
    QString image;         // the built-in image's version line, or the file's path
    QString identity;      // SHA-256 of the image's blocks, as a resume is tied to it
    QString fileSha256;    // a file's own SHA-256 (as sha256sum prints it), else empty
    int blocks = 0;        // blocks of the image
    int written = 0;       // blocks the unit acknowledged in this run
    int resumedAtRow = 1;  // 1: from the start, with an erase
    bool done = false;     // the unit confirmed the end command
    bool lineFailure = false;
    bool cancelled = false;
    QString failedStep;
    QString error;
};
TRegistryEvent FlashEvent(const TFlashRecord& r);

struct TDownloadRecord {
    bool wholeRing = true;
    int first = -1;  // the range asked for, when not the whole ring
    int last = -1;
    int records = 0;
    int flagged = 0;  // records whose checksum failed
    bool complete = false;
    bool cancelled = false;
    QString stoppedAt;  // "1200 of 4096" when it did not finish
    QString file;       // empty: no file written
};
TRegistryEvent HistoryEvent(const TDownloadRecord& r);

TRegistryEvent GpsEvent(bool save, const QString& file, bool done, const QString& failure);

// SHA-256 in hexadecimal.
QString Sha256Hex(const QByteArray& bytes);

// One line of what an event was, for a timeline shown to a person ("pages
// formCommon, formGPRS; 2 parameters failed; file /tmp/a.ini").
QString EventSummary(const TTimelineEvent& e);
