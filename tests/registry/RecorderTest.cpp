// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder between a session and the registry: a session never waits on
// it, a registry that cannot be written is said once and what it missed is
// written later or said lost at the end; two programs on one file lose
// nothing; a PostgreSQL server that goes away mid-session.
#include <sys/wait.h>
#include <unistd.h>

#include <QSqlError>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "registry/SessionRecorder.h"
#include "tests/registry/RegistryBackends.h"

namespace {

using namespace std::chrono_literals;

// The notices a recorder gave, for a test to wait on.
class TNotices {
  public:
    // The returned function keeps a pointer to this object, so a TNotices has to outlive the
    // recorder it is given to. The tests declare it before the recorder, which is then destroyed
    // first. The lock lets notices come from another thread than the test's.
    TSessionRecorder::TNotify Sink() {
        return [this](const TRegistryNotice& n) {
            std::lock_guard<std::mutex> lock(mutex_);
            notices_.push_back(n);
            changed_.notify_all();
        };
    }
    // The first notice of this kind, waited for up to `limit`.
    bool WaitFor(TRegistryNotice::TKind kind, TRegistryNotice* out = nullptr,
                 std::chrono::milliseconds limit = 30s) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is looked at before waiting, so a notice that came before this call counts
        // too. Notices are never taken out: a second wait for the same kind returns at once with
        // the same first one.
        const bool seen = changed_.wait_for(lock, limit, [&] { return Find(kind) != nullptr; });
        // Copied while the lock is still held, as the next notice may move the vector's contents
        // and leave the pointer dangling.
        if (const TRegistryNotice* found = Find(kind); seen && out && found)
            *out = *found;
        return seen;
    }
    // Counts what has come so far without waiting, so a zero means something only once the
    // recorder has finished; the tests call it after Finish.
    int Count(TRegistryNotice::TKind kind) {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& notice : notices_)
            n += notice.kind == kind;
        return n;
    }

  private:
    // For callers that hold mutex_ already; locking here again would deadlock, as the mutex is not
    // recursive. The pointer is good only while the lock is held.
    const TRegistryNotice* Find(TRegistryNotice::TKind kind) const {
        for (const auto& n : notices_)
            if (n.kind == kind)
                return &n;
        return nullptr;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TRegistryNotice> notices_;
};

TSessionStart StartOf(const QString& imei) {
    TSessionStart s;
    s.started = QDateTime::currentDateTimeUtc();
    s.imei = imei;
    s.version = QStringLiteral("REV 07.600.082");
    s.link = QStringLiteral("cable");
    s.program = QStringLiteral("test");
    return s;
}

TRegistryEvent ReadEvent(const QByteArray& settings) {
    TRegistryEvent e;
    e.kind = QString::fromLatin1(t3event::Read);
    e.result = QString::fromLatin1(t3result::Done);
    e.hasSettings = true;
    e.settings = settings;
    e.pages = QStringList{QStringLiteral("formCommon")};
    e.complete = true;
    return e;
}

TSessionEnd Done() {
    return {QDateTime::currentDateTimeUtc(), QString::fromLatin1(t3result::Done), {}};
}

// Waits until the recorder has written everything queued.
bool Drained(TSessionRecorder& r, std::chrono::milliseconds limit = 30s) {
    // Polls every 5 ms against a steady clock, so a change of the system time neither shortens nor
    // stretches the limit. False means records were still pending when it ran out.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (r.Pending() > 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Opens the registry anew and so sees what was really stored, not what a recorder believes. A
// failure gives -1, which no expected count equals, so a registry that cannot be opened is not
// mistaken for an empty table. The table name goes into the statement as it is; callers pass fixed
// names.
int Count(const TRegistryLocation& where, const QString& table) {
    TUnitRegistry r;
    TRegistryError error;
    if (!r.Open(where, TRegistryOptions{}, error))
        return -1;
    QSqlQuery q(QSqlDatabase::database(r.ConnectionName(), false));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Another program's hold on the SQLite file: an exclusive transaction on a
// connection of its own.
class TFileLock {
  public:
    explicit TFileLock(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // The transaction stays open after the constructor, and SQLite then lets no other
        // connection write until Release ends it.
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << q.lastError().text().toStdString();
    }
    void Release() {
        // Makes a second call harmless, since the destructor calls Release again after a test has
        // done so itself.
        if (!QSqlDatabase::contains(Name))
            return;
        {
            // The block ends the life of this handle before removeDatabase, which warns of a
            // connection still in use while a handle to it exists.
            QSqlDatabase db = QSqlDatabase::database(Name, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }
    ~TFileLock() { Release(); }

  private:
    // One fixed connection name means one lock at a time: Qt replaces a connection when another is
    // added under its name.
    static constexpr const char* Name = "the-other-program";
};

// Short waits, so that a test gets to the Unavailable and Lost notices soon. The test with two
// programs leaves this out and runs with the recorder's own timing.
TRecorderTiming Quick() {
    TRecorderTiming t;
    t.registry.lockWaitMs = 200;
    t.registry.connectTimeoutS = 2;
    t.retryMs = 100;
    t.endWaitMs = 1500;
    return t;
}

}  // namespace

TEST(RecorderLock, ALockedFileIsSaidOnceTheSessionGoesOnAndTheLossIsSaidAtTheEnd) {
    QTemporaryDir dir;
    const auto where = TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("registry.sqlite")));
    // Has to come before the lock, as it creates the file and its tables, which could not be done
    // once the lock is held.
    ASSERT_EQ(Count(where, QStringLiteral("sessions")), 0);  // a registry exists
    TFileLock lock(where.sqlitePath);
    TNotices notices;
    {
        TSessionRecorder recorder(where, notices.Sink(), Quick());
        // The seven calls together get 150 ms, less than the 200 ms that Quick() sets as lock
        // wait, so even one call that sat out the lock would show.
        const auto before = std::chrono::steady_clock::now();
        recorder.SessionStarted(StartOf(QStringLiteral("356938035643809")));
        for (int i = 0; i < 5; ++i)
            recorder.Event(ReadEvent("[formCommon]\netObjNum=50\n"));
        recorder.SessionEnded(Done());
        // The session's calls never waited on the lock.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 150ms);
        TRegistryNotice n;
        ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Unavailable, &n));
        EXPECT_TRUE(n.detail.contains(QLatin1String("locked"))) << n.detail.toStdString();
        ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Lost, &n));
        // Seven records: the session's start, five reads and its end. The list below names each
        // kind once, so the five reads appear as a single "read".
        EXPECT_EQ(n.records, 7);
        EXPECT_EQ(n.what.join(QLatin1Char(',')), QStringLiteral("session,read,session end"));
        recorder.Finish(1s);
    }
    // Counted after the recorder is gone, when no further notice can come, although it met the
    // lock with several records.
    EXPECT_EQ(notices.Count(TRegistryNotice::TKind::Unavailable), 1) << "said once";
    // Needed before counting: with the lock still held, Count could not read the file and would
    // give -1 instead of 0.
    lock.Release();
    EXPECT_EQ(Count(where, QStringLiteral("sessions")), 0);
}

TEST(RecorderLock, ALockLetGoDuringTheSessionLosesNothing) {
    QTemporaryDir dir;
    const auto where = TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("registry.sqlite")));
    ASSERT_EQ(Count(where, QStringLiteral("sessions")), 0);
    TFileLock lock(where.sqlitePath);
    TNotices notices;
    TSessionRecorder recorder(where, notices.Sink(), Quick());
    recorder.SessionStarted(StartOf(QStringLiteral("356938035643809")));
    recorder.Event(ReadEvent("[formCommon]\netObjNum=50\n"));
    // Makes sure that the recorder has run into the lock before it is let go. Otherwise the
    // records might go straight in and the test would show nothing about recovery.
    ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Unavailable));
    lock.Release();
    recorder.SessionEnded(Done());
    ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Restored));
    // Waits for an empty queue first, so the one second given to Finish does not decide whether
    // the records get in.
    ASSERT_TRUE(Drained(recorder));
    recorder.Finish(1s);
    EXPECT_EQ(notices.Count(TRegistryNotice::TKind::Lost), 0);
    EXPECT_EQ(Count(where, QStringLiteral("sessions")), 1);
    EXPECT_EQ(Count(where, QStringLiteral("configurations")), 1);
}

TEST(RecorderTwoWriters, TwoProgramsOnOneFileLoseNothing) {
    // The window and a t3cli script on one SQLite registry: two processes.
    QTemporaryDir dir;
    const auto where = TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("registry.sqlite")));
    constexpr int Sessions = 100;
    constexpr int Events = 3;
    // Run once in each process and returns how many loss notices its recorder gave. The recorder
    // is made in here, after the fork, because threads other than the calling one do not exist in
    // a forked child.
    auto write = [&](const QString& prefix) {
        TNotices notices;
        TSessionRecorder recorder(where, notices.Sink());
        for (int s = 0; s < Sessions; ++s) {
            // Ten digits of prefix and five of number make the 15 digits of an IMEI: session 7 of
            // the child is 356938035600007. The prefixes differ between the processes, so no unit
            // is shared.
            recorder.SessionStarted(StartOf(prefix + QString::number(s).rightJustified(5, '0')));
            for (int e = 0; e < Events; ++e)
                recorder.Event(ReadEvent("[formCommon]\netObjNum=" + QByteArray::number(e) + "\n"));
            recorder.SessionEnded(Done());
        }
        recorder.Finish(60s);
        return notices.Count(TRegistryNotice::TKind::Lost);
    };
    // Creates the tables once, so the two processes do not start by both doing it. Count's
    // registry is a local object and gone before the fork; an SQLite connection must not be
    // carried across one.
    ASSERT_EQ(Count(where, QStringLiteral("sessions")), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status and leaves by _exit, which runs no destructors:
    // the temporary folder is not deleted under the parent, and the remaining tests do not run a
    // second time.
    if (child == 0)
        ::_exit(write(QStringLiteral("3569380356")) == 0 ? 0 : 1);
    EXPECT_EQ(write(QStringLiteral("3569380357")), 0);
    int status = 0;
    // Waits for the child to end, so the counts below are taken when both have written everything.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program lost records";
    // With 100 sessions of 3 events in each process, that is 200 units, 200 sessions and 600
    // events.
    EXPECT_EQ(Count(where, QStringLiteral("units")), 2 * Sessions);
    EXPECT_EQ(Count(where, QStringLiteral("sessions")), 2 * Sessions);
    EXPECT_EQ(Count(where, QStringLiteral("events")), 2 * Sessions * Events);
}

// A session on a PostgreSQL registry whose start is written, and whose
// server then goes away.
struct TPgSession {
    TPgSession() {
        ready = pg.Ready() && TRegistryLocation::Parse(pg.Url(), where, error);
        if (!ready)
            return;
        recorder = std::make_unique<TSessionRecorder>(where, notices.Sink(), Quick());
        recorder->SessionStarted(StartOf(QStringLiteral("356938035643809")));
        // The order matters: the server is stopped only once the queue is empty, so the session's
        // start is certainly stored and later records are certainly not.
        ready = Drained(*recorder) && pg.Stop();
    }
    // Members are destroyed from the last to the first, so the recorder goes while the notices it
    // writes to and the server still exist. Keep it below them.
    TPgServer pg;
    TRegistryLocation where;
    QString error;
    TNotices notices;
    std::unique_ptr<TSessionRecorder> recorder;
    // Stays false unless every step of the constructor worked. Tests assert it before using
    // recorder, which is null when the server or its address failed.
    bool ready = false;
};

TEST(RecorderPostgres, AServerStoppedMidSessionGetsTheRecordsWhenBack) {
    TPgSession s;
    ASSERT_TRUE(s.ready) << s.pg.Error().toStdString() << s.error.toStdString();
    TPgServer& pg = s.pg;
    TSessionRecorder& recorder = *s.recorder;
    TNotices& notices = s.notices;
    const TRegistryLocation& where = s.where;

    recorder.Event(ReadEvent("[formCommon]\netObjNum=50\n"));
    recorder.Event(ReadEvent("[formCommon]\netObjNum=51\n"));
    // The server is started again only after the recorder has noticed the outage, so Restored has
    // something to follow.
    ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Unavailable));
    ASSERT_TRUE(pg.Start());
    recorder.SessionEnded(Done());
    ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Restored));
    ASSERT_TRUE(Drained(recorder));
    recorder.Finish(5s);
    EXPECT_EQ(notices.Count(TRegistryNotice::TKind::Lost), 0);
    EXPECT_EQ(Count(where, QStringLiteral("events")), 2);
    TUnitRegistry r;
    TRegistryError e;
    ASSERT_TRUE(r.Open(where, TRegistryOptions{}, e));
    TUnitTimeline t;
    ASSERT_TRUE(r.Timeline(QStringLiteral("356938035643809"), t, e));
    // The start was written before the outage and the end after it, yet both belong to one
    // session.
    ASSERT_EQ(t.sessions.size(), 1u);
    EXPECT_EQ(t.sessions[0].result, QStringLiteral("done"));
    // The later of the two reads counts, which also shows that the held-back records went in in
    // the order they were given.
    EXPECT_EQ(t.unit.objectNumber, QStringLiteral("51"));
}

TEST(RecorderPostgres, AServerThatStaysAwayIsSaidLostAtTheSessionsEnd) {
    TPgSession s;
    ASSERT_TRUE(s.ready) << s.pg.Error().toStdString() << s.error.toStdString();
    TPgServer& pg = s.pg;
    TSessionRecorder& recorder = *s.recorder;
    TNotices& notices = s.notices;
    const TRegistryLocation& where = s.where;
    recorder.Event(ReadEvent("[formCommon]\netObjNum=50\n"));
    recorder.SessionEnded(Done());
    TRegistryNotice lost;
    ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Lost, &lost));
    // The read and the session's end. The start is not among them, as it was stored before the
    // server stopped.
    EXPECT_EQ(lost.records, 2);
    EXPECT_EQ(lost.what.join(QLatin1Char(',')), QStringLiteral("read,session end"));
    EXPECT_FALSE(lost.detail.isEmpty());
    recorder.Finish(1s);
    // Started again only so that the tables can be counted. The lost event must not turn up now,
    // since the recorder has already finished.
    ASSERT_TRUE(pg.Start());
    EXPECT_EQ(Count(where, QStringLiteral("sessions")), 1) << "what was written before stays";
    EXPECT_EQ(Count(where, QStringLiteral("events")), 0);
}

TEST(RecorderRefusal, ARecordTheDatabaseRefusesIsSaidLostAndHoldsUpNothing) {
    // An event without a kind breaks a NOT NULL rule: no retry makes it go
    // in, so it must not keep the records behind it waiting.
    QTemporaryDir dir;
    const auto where = TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("registry.sqlite")));
    TNotices notices;
    TSessionRecorder recorder(where, notices.Sink(), Quick());
    recorder.SessionStarted(StartOf(QStringLiteral("356938035643809")));
    TRegistryEvent broken = ReadEvent("[formCommon]\netObjNum=50\n");
    // Everything else is as in an event that goes in, so a refusal can come from the kind alone.
    broken.kind = QString();
    recorder.Event(broken);
    recorder.Event(ReadEvent("[formCommon]\netObjNum=51\n"));
    TRegistryNotice lost;
    ASSERT_TRUE(notices.WaitFor(TRegistryNotice::TKind::Lost, &lost));
    EXPECT_EQ(lost.records, 1);
    EXPECT_TRUE(lost.detail.contains(QLatin1String("NOT NULL"))) << lost.detail.toStdString();
    // A shorter limit than the usual 30 s, so a recorder that kept trying the refused record would
    // be caught here.
    ASSERT_TRUE(Drained(recorder, 2s)) << "the record behind it went in at once";
    recorder.SessionEnded(Done());
    recorder.Finish(5s);
    // A refused record is no outage: the database answered, so nothing may be said of it being
    // unavailable.
    EXPECT_EQ(notices.Count(TRegistryNotice::TKind::Unavailable), 0);
    // The event with object number 51, which stood behind the refused one.
    EXPECT_EQ(Count(where, QStringLiteral("events")), 1);
    EXPECT_EQ(Count(where, QStringLiteral("sessions")), 1);
}

TEST(RecorderSwitchedOff, RecordsNothingAndSaysNothing) {
    TNotices notices;
    // A location made without a path or address stands for no registry.
    TSessionRecorder recorder(TRegistryLocation{}, notices.Sink(), Quick());
    recorder.SessionStarted(StartOf(QStringLiteral("356938035643809")));
    recorder.Event(ReadEvent("[formCommon]\netObjNum=50\n"));
    recorder.SessionEnded(Done());
    // Looked at straight after the calls without waiting, and again zero must hold, so records are
    // not left queued for a registry that does not exist.
    EXPECT_EQ(recorder.Pending(), 0);
    recorder.Finish(0ms);
    EXPECT_EQ(notices.Count(TRegistryNotice::TKind::Lost), 0);
    EXPECT_EQ(notices.Count(TRegistryNotice::TKind::Unavailable), 0);
}
