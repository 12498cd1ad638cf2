// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "registry/RegistryLocation.h"
#include "registry/RegistryRecords.h"
#include "registry/UnitRegistry.h"

// What the recorder tells its front end, from its own thread.
struct TRegistryNotice {
    enum class TKind {
        // The registry cannot be written (locked, unreachable, refused):
        // said once, then the work goes on without waiting for it.
        Unavailable,
        // It can again, and what waited has been written.
        Restored,
        // Records that could not be written by the end of their session
        // (or of the program) and are given up.
        Lost,
        // A record has been written (for views of the registry to look again).
        Written,
    };
    TKind kind = TKind::Unavailable;
    QString where;   // TRegistryLocation::Describe
    QString detail;  // the database's reason
    int records = 0;
    QStringList what;  // Lost: the kinds of the records given up ("session", "read", ...)
};

struct TRecorderTiming {
    TRegistryOptions registry;
    // Between two attempts while the registry cannot be written.
    int retryMs = 2000;
    // After a session has ended, how long its records may still wait for the
    // registry before they are given up.
    int endWaitMs = 10000;
};

// The front ends' side of the unit registry. A session tells it what it did
// (SessionStarted, Event, SessionEnded); every call only queues the record
// and returns at once, so a session never waits on the registry. A thread
// of its own writes the records in order. When the registry cannot be
// written it says so once, keeps the records and tries again; the records
// of a session that has ended are given up after endWaitMs, and said lost.
//
// Any thread may call it. A recorder with no location (--no-registry)
// records nothing and says nothing.
class TSessionRecorder {
  public:
    using TNotify = std::function<void(const TRegistryNotice&)>;

    TSessionRecorder(TRegistryLocation where, TNotify notify, TRecorderTiming timing = {});
    // Finish(0): nothing is waited for.
    ~TSessionRecorder();
    TSessionRecorder(const TSessionRecorder&) = delete;
    TSessionRecorder& operator=(const TSessionRecorder&) = delete;

    bool Enabled() const { return where_.Enabled(); }
    const TRegistryLocation& Location() const { return where_; }

    // A session has been opened with a unit. Events from now on belong to it.
    void SessionStarted(const TSessionStart& start);
    // Something the current session did (or the one that just ended: a file
    // written after the line was closed). Without any session it is dropped.
    void Event(TRegistryEvent event);
    void SessionEnded(const TSessionEnd& end);
    bool SessionOpen() const;
    // The IMEI of the current (or last) session.
    QString SessionImei() const;

    // Waits up to `limit` until everything queued is written; what is left
    // then is given up and said lost. The recorder records nothing more.
    void Finish(std::chrono::milliseconds limit);
    // Records queued and not yet written.
    int Pending() const;

  private:
    struct TItem {
        TRegistryRecord record;
        // When the record is given up if still not written; max while its
        // session is open.
        std::chrono::steady_clock::time_point deadline;
    };

    void Queue(TRegistryRecord record, bool sessionEnds);
    void Run();
    // Writes the head of the queue; false when the registry cannot be
    // written now.
    bool WriteHead(TUnitRegistry& registry, TRegistryError& error);
    // Gives up the records of the session at the head whose time has run
    // out; true when it gave any up.
    bool DropExpired();
    void GiveUp(std::deque<TItem>& items, const QString& reason);
    void Notify(const TRegistryNotice& notice);

    TRegistryLocation where_;
    TNotify notify_;
    TRecorderTiming timing_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TItem> queue_;
    bool stop_ = false;
    bool finished_ = false;   // Finish has begun: nothing more is queued
    bool finishing_ = false;  // the writer does not sleep between attempts
    int failedAttempts_ = 0;
    int writing_ = 0;  // records taken off the queue and being written
    QString sessionUid_;
    QString sessionImei_;
    bool sessionOpen_ = false;
    int seq_ = 0;
    // The registry could not be written last time (said, not said again).
    bool unavailable_ = false;
    QString lastError_;
    std::thread thread_;
};

// Who is at the keyboard, and on which machine, for the session records.
QString RegistryLogin();
QString RegistryHost();
