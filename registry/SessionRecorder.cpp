// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/SessionRecorder.h"

#include <pwd.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSysInfo>
#include <QUuid>

namespace {

using TClock = std::chrono::steady_clock;

// The deadline of records whose session is still open: later than any clock reading, so
// DropExpired does not take them however long the registry is away.
const TClock::time_point Never = TClock::time_point::max();

// The name a record goes by in the notice of lost records.
QString What(const TRegistryRecord& r) {
    switch (r.kind) {
        case TRegistryRecord::TKind::Start:
            return QStringLiteral("session");
        case TRegistryRecord::TKind::End:
            return QStringLiteral("session end");
        case TRegistryRecord::TKind::Event:
            return r.event.kind;
    }
    return {};
}

}  // namespace

// Goes by the effective user id and the system's user database; the environment is asked only when
// that gives no name. The text is copied at once because getpwuid returns storage that a later
// call may overwrite.
QString RegistryLogin() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

QString RegistryHost() {
    return QSysInfo::machineHostName();
}

TSessionRecorder::TSessionRecorder(TRegistryLocation where, TNotify notify, TRecorderTiming timing)
    : where_(std::move(where)), notify_(std::move(notify)), timing_(timing) {
    if (!where_.Enabled())
        return;
    // Qt's database driver is a plugin: loaded here, on the front end's
    // thread, rather than first on the writer's while that thread loads
    // plugins of its own (a driver then at times fails to load).
    const QString preload = QStringLiteral("t3registry-preload-%1").arg(quintptr(this));
    // The connection is never opened; adding it is enough to load the driver. The returned object
    // is gone at the end of this statement, so removeDatabase finds no one using the connection.
    // The name holds this object's address, which keeps two recorders alive at once from sharing
    // it.
    QSqlDatabase::addDatabase(where_.kind == TRegistryLocation::TKind::Postgres
                                  ? QStringLiteral("QPSQL")
                                  : QStringLiteral("QSQLITE"),
                              preload);
    QSqlDatabase::removeDatabase(preload);
    thread_ = std::thread([this] { Run(); });
}

// Gives the queue no time to drain, so a front end that wants its last records written calls
// Finish with a limit first. The thread has to be joined either way: destroying a joinable
// std::thread ends the program.
TSessionRecorder::~TSessionRecorder() {
    Finish(std::chrono::milliseconds(0));
}

// Called with mutex_ released, so the callback may ask SessionOpen or SessionImei without a
// deadlock. Run calls it on the writer's thread, Finish on its caller's.
void TSessionRecorder::Notify(const TRegistryNotice& notice) {
    if (notify_)
        notify_(notice);
}

bool TSessionRecorder::SessionOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessionOpen_;
}

QString TSessionRecorder::SessionImei() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessionImei_;
}

int TSessionRecorder::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(queue_.size()) + writing_;
}

// Takes mutex_ itself, and a std::mutex cannot be locked twice by one thread, so callers release
// it first. After Finish has begun, records are dropped here without a notice.
void TSessionRecorder::Queue(TRegistryRecord record, bool sessionEnds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_ || !where_.Enabled())
        return;
    // An event that arrives after its session has ended gets a limited wait at once, since no
    // later end would set one.
    const auto deadline =
        sessionOpen_ ? Never : TClock::now() + std::chrono::milliseconds(timing_.endWaitMs);
    // With endWaitMs at 5000 and a session ending at 12:00:00, its waiting records and the end
    // record itself expire at 12:00:05. Records of earlier sessions keep the deadlines they have.
    if (sessionEnds) {
        // What this session still has waiting may wait a little longer, no more.
        const auto end = TClock::now() + std::chrono::milliseconds(timing_.endWaitMs);
        for (TItem& item : queue_)
            if (item.record.sessionUid == record.sessionUid && item.deadline == Never)
                item.deadline = end;
        queue_.push_back({std::move(record), end});
    } else {
        queue_.push_back({std::move(record), deadline});
    }
    wake_.notify_all();
}

void TSessionRecorder::SessionStarted(const TSessionStart& start) {
    if (!where_.Enabled())
        return;
    TRegistryRecord r;
    r.kind = TRegistryRecord::TKind::Start;
    r.start = start;
    r.imei = start.imei;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sessionUid_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sessionImei_ = start.imei;
        sessionOpen_ = true;
        seq_ = 0;
        r.sessionUid = sessionUid_;
        // The start takes place 0, and later records of the session count on from there.
        r.seq = seq_++;
    }
    Queue(std::move(r), false);
}

// The session's uid outlives its end, so an event reported just afterwards still joins that
// session. Before the first session there is nothing to attach it to, and it is dropped.
void TSessionRecorder::Event(TRegistryEvent event) {
    if (!where_.Enabled())
        return;
    TRegistryRecord r;
    r.kind = TRegistryRecord::TKind::Event;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sessionUid_.isEmpty())
            return;
        r.sessionUid = sessionUid_;
        r.imei = sessionImei_;
        r.seq = seq_++;
    }
    // The uid and the time are fixed here, not when the record is written: a retry then carries
    // the same uid, and a record delayed by an outage keeps the time it happened.
    if (event.uid.isEmpty())
        event.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!event.at.isValid())
        event.at = QDateTime::currentDateTimeUtc();
    r.event = std::move(event);
    Queue(std::move(r), false);
}

void TSessionRecorder::SessionEnded(const TSessionEnd& end) {
    if (!where_.Enabled())
        return;
    TRegistryRecord r;
    r.kind = TRegistryRecord::TKind::End;
    r.end = end;
    if (!r.end.ended.isValid())
        r.end.ended = QDateTime::currentDateTimeUtc();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second end for the same session stops here, so a session gets one end record.
        if (!sessionOpen_)
            return;
        sessionOpen_ = false;
        r.sessionUid = sessionUid_;
        r.imei = sessionImei_;
        r.seq = seq_++;
    }
    Queue(std::move(r), true);
}

// Tries the oldest record, on the writer's thread. The database work runs without mutex_, so a
// slow server does not hold up the front end's calls.
bool TSessionRecorder::WriteHead(TUnitRegistry& registry, TRegistryError& error) {
    TRegistryRecord record;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty())
            return true;
        // A copy: the record stays at the head until it is written, so a failure loses nothing and
        // keeps the order.
        record = queue_.front().record;
        writing_ = 1;
    }
    bool ok = registry.IsOpen() || registry.Open(where_, timing_.registry, error);
    if (ok)
        ok = registry.Write(record, error);
    std::lock_guard<std::mutex> lock(mutex_);
    writing_ = 0;
    // The session uid and place identify a record, so only the one just written is removed.
    if (ok && !queue_.empty() && queue_.front().record.sessionUid == record.sessionUid &&
        queue_.front().record.seq == record.seq)
        queue_.pop_front();
    return ok;
}

// Sends one notice for the whole batch. Three "write" events and an end give records 4 and the
// names "write" and "session end".
void TSessionRecorder::GiveUp(std::deque<TItem>& items, const QString& reason) {
    if (items.empty())
        return;
    TRegistryNotice n;
    n.kind = TRegistryNotice::TKind::Lost;
    n.where = where_.Describe();
    n.detail = reason;
    n.records = static_cast<int>(items.size());
    for (const TItem& item : items) {
        const QString what = What(item.record);
        if (!n.what.contains(what))
            n.what << what;
    }
    Notify(n);
}

// Acts only when the head has expired, since the head is what blocks the queue. It takes that
// session's expired records together, for a single notice, and keeps the others in order. True
// tells Run to go on to the new head without the retry pause.
bool TSessionRecorder::DropExpired() {
    std::deque<TItem> lost;
    QString reason;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = TClock::now();
        if (queue_.empty() || queue_.front().deadline > now)
            return false;
        const QString session = queue_.front().record.sessionUid;
        std::deque<TItem> kept;
        for (TItem& item : queue_) {
            if (item.record.sessionUid == session && item.deadline <= now)
                lost.push_back(std::move(item));
            else
                kept.push_back(std::move(item));
        }
        queue_.swap(kept);
        reason = lastError_;
    }
    GiveUp(lost, reason);
    return true;
}

// The writer's loop. The registry object lives on this thread's stack because a Qt database
// connection may be used only from the thread that created it. Each pass either writes the head,
// gives up a record the database refused, or marks the registry unavailable and waits before the
// next try.
void TSessionRecorder::Run() {
    TUnitRegistry registry;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                break;
        }
        TRegistryError error;
        if (WriteHead(registry, error)) {
            bool restored = false;
            {
                // The flag is read and cleared in one locked step, so an outage gives one Restored
                // notice, however many records follow.
                std::lock_guard<std::mutex> lock(mutex_);
                restored = unavailable_;
                unavailable_ = false;
            }
            if (restored) {
                TRegistryNotice n;
                n.kind = TRegistryNotice::TKind::Restored;
                n.where = where_.Describe();
                Notify(n);
            }
            TRegistryNotice written;
            written.kind = TRegistryNotice::TKind::Written;
            written.where = where_.Describe();
            written.records = 1;
            Notify(written);
            wake_.notify_all();
            continue;
        }
        if (error.kind == TRegistryError::TKind::Failed) {
            // The database refused this record itself: trying it again
            // would only hold up the ones behind it.
            std::deque<TItem> refused;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!queue_.empty()) {
                    refused.push_back(std::move(queue_.front()));
                    queue_.pop_front();
                }
            }
            GiveUp(refused, error.text);
            wake_.notify_all();
            continue;
        }
        // Reopened from scratch next time: a server that went away leaves a
        // connection that will not come back by itself.
        registry.Close();
        // Only the attempt that begins an outage sends Unavailable; repeated failures just update
        // the error text and the count.
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = !unavailable_;
            unavailable_ = true;
            lastError_ = error.text;
            // Finish watches this count to learn that an attempt has failed since it began
            // waiting.
            ++failedAttempts_;
        }
        if (first) {
            TRegistryNotice n;
            n.kind = TRegistryNotice::TKind::Unavailable;
            n.where = where_.Describe();
            n.detail = error.text;
            Notify(n);
        }
        wake_.notify_all();
        if (DropExpired())
            continue;
        std::unique_lock<std::mutex> lock(mutex_);
        // A new record wakes this wait but does not end it, so a busy session does not hammer an
        // unreachable server. Finish does end it, which brings its last attempt forward.
        wake_.wait_for(lock, std::chrono::milliseconds(timing_.retryMs),
                       [this] { return stop_ || finishing_; });
        if (stop_)
            break;
    }
}

// Refuses new records, waits up to `limit` for the queue to drain, then stops and joins the writer
// and reports what is left as lost. A write already under way is completed before the join
// returns, so the call can outlast the limit.
void TSessionRecorder::Finish(std::chrono::milliseconds limit) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (finished_)
            return;
        finished_ = true;
        finishing_ = true;
        wake_.notify_all();
        // Everything written, or the time is up; a registry that cannot be
        // written gets one more attempt, not the whole time.
        const int attempts = failedAttempts_;
        const auto until = TClock::now() + limit;
        wake_.wait_until(lock, until, [&] {
            return (queue_.empty() && writing_ == 0) ||
                   (unavailable_ && failedAttempts_ > attempts);
        });
        stop_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    std::deque<TItem> lost;
    QString reason;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The writer has ended by now, so nothing else takes from the queue; the swap lets GiveUp
        // call the front end without the lock.
        lost.swap(queue_);
        reason = lastError_;
    }
    GiveUp(lost, reason.isEmpty() ? QStringLiteral("the program ended first") : reason);
}
