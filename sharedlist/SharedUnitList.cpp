// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharedlist/SharedUnitList.h"

#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <future>
#include <set>

#include "registry/UnitRegistry.h"

namespace {

std::string Std(const QString& s) {
    return s.toStdString();
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The default owner name. The process id keeps two runs on one host apart, giving for example
// "host:4120" and "host:4121". The buffer is zeroed and gethostname gets one byte less than its
// size, so even a cut-off name ends in a null.
std::string ThisMachine() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        std::snprintf(host, sizeof host, "%s", "localhost");
    return std::string(host) + ":" + std::to_string(::getpid());
}

// A statement with its values bound in order.
bool Exec(QSqlQuery& q, const char* sql, std::initializer_list<QVariant> values,
          std::string& error) {
    // Values go to the ? marks by position, so the order of the list has to follow the SQL text.
    // On failure error holds the driver's message, and any transaction is left open for the caller
    // to end.
    if (!q.prepare(QString::fromLatin1(sql))) {
        error = Std(q.lastError().text());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    error = Std(q.lastError().text());
    return false;
}

// Packs a list of files into one text column, with Split as its reverse: {"a", "b"} is stored as
// "a\nb".
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "\n") + p;
    return out;
}

// Empty text gives an empty list, not one empty name, and a newline at the very end adds no
// further entry.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        out.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return out;
}

}  // namespace

// Database work is done on one thread owned by this object, and the public calls hand it jobs
// through Run and wait. The owner name and the lease, at least one second, are settled before the
// thread starts because Loop and its jobs read them without a lock. An owner given in the options
// has to differ between running processes: Store and Renew recognise this machine's rows by that
// name alone.
TSharedUnitList::TSharedUnitList(TRegistryLocation where, std::string name, TOptions options)
    : where_(std::move(where)), name_(std::move(name)), options_(std::move(options)) {
    owner_ = options_.owner.empty() ? ThisMachine() : options_.owner;
    if (options_.leaseSeconds < 1)
        options_.leaseSeconds = 1;
    thread_ = std::thread([this] { Loop(); });
}

TSharedUnitList::~TSharedUnitList() {
    Close();
}

// Jobs queued before quit_ was set are still run, so callers waiting in Run are released. After
// the join thread_ is no longer joinable, which makes a later call, such as the destructor's,
// harmless.
void TSharedUnitList::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Hands the job to the thread and blocks until it has run. Do not call it from within a job or
// with mutex_ held: both wait for something that cannot happen. Once the list is closed it returns
// without running the job, so callers set their results beforehand to what a closed list should
// give.
void TSharedUnitList::Run(const std::function<void()>& job) const {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quit_)
            return;
        // Capturing locals by reference works only because this call does not return before the
        // job has set the promise.
        jobs_.push_back([&] {
            job();
            done.set_value();
        });
    }
    wake_.notify_all();
    finished.wait();
}

void TSharedUnitList::Loop() {
    // Created, used and freed on this thread, since Qt allows an SQL connection to be used only
    // from the thread that opened it.
    registry_ = std::make_unique<TUnitRegistry>();
    // A negative renewMs means a third of the lease: with 90 seconds the leases are renewed every
    // 30, so one missed renewal does not lose a unit. Zero turns the periodic renewal off. Other
    // values are raised to at least 100 ms.
    const int renewMs = options_.renewMs < 0 ? options_.leaseSeconds * 1000 / 3 : options_.renewMs;
    const auto every = std::chrono::milliseconds(std::max(renewMs, 100));
    auto next = std::chrono::steady_clock::now() + every;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            auto ready = [&] { return quit_ || !jobs_.empty(); };
            if (renewMs > 0)
                wake_.wait_until(lock, next, ready);
            else
                wake_.wait(lock, ready);
            // Jobs are looked at before quit_, so the loop ends only once the queue is empty.
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else if (quit_) {
                break;
            }
        }
        // Run outside the lock, because jobs take mutex_ themselves, for instance in Note and
        // Keep.
        if (job)
            job();
        // Checked after each wake-up and not just after a timeout; otherwise a steady flow of jobs
        // could put off the renewal until the leases ran out. The next time counts from the end of
        // the work, so a slow registry causes no burst of overdue renewals.
        if (renewMs > 0 && std::chrono::steady_clock::now() >= next) {
            Renew();
            RetryPending();
            next = std::chrono::steady_clock::now() + every;
        }
    }
    // One last try for held-back results before the connection goes. What still fails is reported
    // below, directly into notes_, because Note would lock mutex_ a second time.
    RetryPending();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const TPending& p : pending_)
            notes_.push_back("shared list " + name_ + ": " + p.unit.Key() +
                             ": its result was not stored in the registry (it is in this "
                             "machine's report only); the others take it again once its "
                             "lease runs out");
        pending_.clear();
    }
    registry_.reset();
}

void TSharedUnitList::Note(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // told_ is kept when TakeNotes empties notes_, so a failure repeated at each renewal reaches
    // the user once as long as its text is the same.
    if (std::find(told_.begin(), told_.end(), text) != told_.end())
        return;
    told_.push_back(text);
    notes_.push_back(text);
}

std::vector<std::string> TSharedUnitList::TakeNotes() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

// Called at the start of each database operation; it opens the registry if it is not open, which
// is how work resumes after Lost has closed it.
bool TSharedUnitList::Connect(std::string& error) const {
    if (registry_->IsOpen())
        return true;
    TRegistryOptions options;
    options.connectTimeoutS = options_.connectTimeoutS;
    TRegistryError e;
    if (registry_->Open(where_, options, e))
        return true;
    error = Std(e.text);
    return false;
}

// A connection that failed is let go: the next statement connects afresh
// (a server that was restarted, a network that came back).
void TSharedUnitList::Lost(const std::string& what, const std::string& error) const {
    // Locks mutex_ through Note, so callers must not hold it.
    Note("shared list " + name_ + ": cannot " + what + ": " + error);
    QSqlDatabase db = QSqlDatabase::database(registry_->ConnectionName(), false);
    // TakeOn and Open leave their transaction open when they fail; it is rolled back here, which
    // also releases the row locks that make other machines skip a unit.
    if (db.isOpen())
        db.rollback();
    // Drops this handle first: Qt expects no QSqlDatabase copies in use when a connection is
    // removed.
    db = QSqlDatabase();
    registry_->Close();
}

// With units given it makes the list or checks that an existing one holds the same units; with
// none it can only join. A closed list or a database failure leaves the result at Unavailable.
TSharedUnitList::TOpen TSharedUnitList::Open(const std::vector<TFleetUnit>& units,
                                             std::string& error) {
    if (where_.kind != TRegistryLocation::TKind::Postgres) {
        error = "only a PostgreSQL registry can share a list between machines";
        return TOpen::Unavailable;
    }
    std::vector<TKey> given;
    {
        // Keeps the first of each duplicate and the given order, and drops units without a key.
        // The order matters, as it becomes seq and so the order in which units are first taken.
        std::set<TKey> seen;
        for (const TFleetUnit& u : units) {
            TKey k{u.Called(), u.Key()};
            if (!k.key.empty() && seen.insert(k).second)
                given.push_back(k);
        }
    }
    TOpen result = TOpen::Unavailable;
    Run([&] {
        if (!Connect(error))
            return;
        QSqlDatabase db = QSqlDatabase::database(registry_->ConnectionName(), false);
        auto fail = [&](const std::string& e) {
            error = e;
            Lost("open the list", e);
        };
        if (!db.transaction())
            return fail(Std(db.lastError().text()));
        bool created = false;
        if (!given.empty()) {
            // Two machines making the list at once: the second waits for the
            // first's transaction and then finds the list there.
            QSqlQuery add(db);
            if (!Exec(add,
                      "INSERT INTO fleet_lists (name, created, created_by) VALUES (?, now(), ?) "
                      "ON CONFLICT (name) DO NOTHING",
                      {Q(name_), Q(owner_)}, error))
                return fail(error);
            // One affected row means this machine made the list; a conflict affects none. The
            // units are added in the same transaction, so other machines see the list with all of
            // them or not at all.
            created = add.numRowsAffected() == 1;
        }
        if (created) {
            int seq = 0;
            for (const TKey& k : given) {
                QSqlQuery u(db);
                if (!Exec(u,
                          "INSERT INTO fleet_units (list_name, seq, called, unit_key, queued) "
                          "VALUES (?, ?, ?, ?, now())",
                          {Q(name_), seq++, k.called ? 1 : 0, Q(k.key)}, error))
                    return fail(error);
            }
            if (!db.commit())
                return fail(Std(db.lastError().text()));
            order_ = given;
            result = TOpen::Created;
            return;
        }
        QSqlQuery list(db);
        if (!Exec(list, "SELECT called, unit_key FROM fleet_units WHERE list_name = ? ORDER BY seq",
                  {Q(name_)}, error))
            return fail(error);
        std::vector<TKey> held;
        while (list.next())
            held.push_back({list.value(0).toInt() != 0, Std(list.value(1).toString())});
        // Asked separately so that a missing list can be told from one that has no unit rows.
        QSqlQuery exists(db);
        if (!Exec(exists, "SELECT COUNT(*) FROM fleet_lists WHERE name = ?", {Q(name_)}, error) ||
            !exists.next())
            return fail(error);
        const bool there = exists.value(0).toInt() > 0;
        db.commit();
        if (!there) {
            error = "there is no shared list '" + name_ + "' in " + Std(where_.Describe()) +
                    "; the first run makes it from --phones FILE or --ports";
            result = TOpen::NoSuchList;
            return;
        }
        // Compared as sets, so the same units in another order still join. The order used from
        // then on is the stored one.
        if (!given.empty() && std::set<TKey>(given.begin(), given.end()) !=
                                  std::set<TKey>(held.begin(), held.end())) {
            error = "the shared list '" + name_ + "' holds " + std::to_string(held.size()) +
                    " other units than the " + std::to_string(given.size()) +
                    " given; join it without --phones and --ports, or name a new list";
            result = TOpen::OtherUnits;
            return;
        }
        order_ = held;
        result = TOpen::Joined;
    });
    return result;
}

// Returns false only when the database failed, leaving rollback to the caller through Lost.
// Otherwise take says whether a unit was taken, the line should wait, or nothing is left for it.
bool TSharedUnitList::TakeOn(const TFleetLine& line, TFleetUnit& unit, TTake& take,
                             std::string& error) const {
    if (!Connect(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(registry_->ConnectionName(), false);
    if (!db.transaction()) {
        error = Std(db.lastError().text());
        return false;
    }
    // A unit nobody holds, or one whose machine has not renewed its lease;
    // a row another machine is taking this moment is skipped, not waited for.
    const QVariant called = line.modem ? 1 : 0;
    QSqlQuery pick(db);
    // A modem line may take any unit that is called, the longest queued first; units of a new list
    // share one queued time, so seq decides. A unit given back gets a new time and goes behind
    // those already waiting. A cable line can serve only the unit whose key is its own port.
    const bool picked =
        line.modem
            ? Exec(pick,
                   "SELECT unit_key, imei, calls, reason, state, taken_by FROM fleet_units "
                   "WHERE list_name = ? AND called = ? AND (state = 'waiting' OR (state = "
                   "'taken' AND lease_until < now())) ORDER BY queued, seq LIMIT 1 "
                   "FOR UPDATE SKIP LOCKED",
                   {Q(name_), called}, error)
            : Exec(pick,
                   "SELECT unit_key, imei, calls, reason, state, taken_by FROM fleet_units "
                   "WHERE list_name = ? AND called = ? AND unit_key = ? AND (state = 'waiting' "
                   "OR (state = 'taken' AND lease_until < now())) LIMIT 1 "
                   "FOR UPDATE SKIP LOCKED",
                   {Q(name_), called, Q(line.port)}, error);
    if (!picked)
        return false;
    if (pick.next()) {
        const QString key = pick.value(0).toString();
        unit = TFleetUnit{};
        (line.modem ? unit.phone : unit.port) = Std(key);
        unit.imei = Std(pick.value(1).toString());
        unit.calls = pick.value(2).toInt();
        unit.lastReason = Std(pick.value(3).toString());
        // Replaces the stored reason, which dates from before the previous holder took the unit.
        if (pick.value(4).toString() == QLatin1String("taken"))
            unit.lastReason =
                "taken over: the lease of " + Std(pick.value(5).toString()) + " ran out";
        pick.finish();
        QSqlQuery mark(db);
        // Needs no check of the state: the row lock from the select above is held until the
        // commit, so no other machine can change the row in between.
        if (!Exec(mark,
                  "UPDATE fleet_units SET state = 'taken', taken_by = ?, lease_until = now() + "
                  "make_interval(secs => ?), attempts = attempts + 1 WHERE list_name = ? AND "
                  "called = ? AND unit_key = ?",
                  {Q(owner_), options_.leaseSeconds, Q(name_), called, key}, error))
            return false;
        // The unit is handed out only after the commit; before it, the claim could still be undone
        // and another machine take the same unit.
        if (!db.commit()) {
            error = Std(db.lastError().text());
            return false;
        }
        take = TTake::Unit;
        return true;
    }
    pick.finish();
    // Nothing to take now: wait while units are held (their machines may
    // give them back or stop), else this line is done.
    QSqlQuery left(db);
    // Waiting units count too, since the select passes over one that another machine has locked at
    // this moment. With one such row left the answer is Wait; with just done and failed rows it is
    // None.
    const bool counted =
        line.modem ? Exec(left,
                          "SELECT COUNT(*) FROM fleet_units WHERE list_name = ? AND called = ? "
                          "AND state IN ('waiting', 'taken')",
                          {Q(name_), called}, error)
                   : Exec(left,
                          "SELECT COUNT(*) FROM fleet_units WHERE list_name = ? AND called = ? "
                          "AND unit_key = ? AND state IN ('waiting', 'taken')",
                          {Q(name_), called, Q(line.port)}, error);
    if (!counted || !left.next())
        return false;
    take = left.value(0).toInt() > 0 ? TTake::Wait : TTake::None;
    left.finish();
    db.commit();
    return true;
}

// A failed registry gives Wait at first, so the line asks again, and None once the failures have
// lasted too long. A closed list gives None, the value set before Run.
TUnitList::TTake TSharedUnitList::Take(const TFleetLine& line, TFleetUnit& unit) {
    TTake take = TTake::None;
    Run([&] {
        // Held-back results go first. Their units are still marked taken, and with the lease run
        // out this machine could pick up again a unit it has already finished.
        RetryPending();
        std::string error;
        if (TakeOn(line, unit, take, error)) {
            failingSince_ = {};
            return;
        }
        Lost("take a unit", error);
        // A registry gone for long: the units this machine would take are
        // the others' by now; the line stops rather than wait for ever.
        const auto now = std::chrono::steady_clock::now();
        // The zero time point stands for "not failing"; one success resets it, so only an unbroken
        // run of failures counts.
        if (failingSince_ == std::chrono::steady_clock::time_point{})
            failingSince_ = now;
        // Twice the lease but no less than 30 seconds: a lease of 60 gives 120, a lease of 10
        // gives 30.
        const auto giveUp = std::chrono::seconds(std::max(2 * options_.leaseSeconds, 30));
        if (now - failingSince_ > giveUp) {
            Note("shared list " + name_ + ": the registry did not answer for " +
                 std::to_string(giveUp.count()) + " s; this machine takes no more units");
            take = TTake::None;
        } else {
            take = TTake::Wait;
        }
    });
    return take;
}

// Returns false when the statement could not be run, and then kept means nothing. On true, kept
// tells whether a row was still this machine's. Finished units become done or failed; others go
// back to waiting, with their call count and reason for whoever takes them next.
bool TSharedUnitList::Store(const TPending& what, bool& kept, std::string& error) const {
    kept = true;
    if (!Connect(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(registry_->ConnectionName(), false);
    const TFleetUnit& u = what.unit;
    const QVariant called = u.Called() ? 1 : 0;
    QSqlQuery q(db);
    // Only while this machine still holds it: a unit whose lease ran out
    // and that another machine took is that machine's now.
    const bool ok =
        what.finished
            ? Exec(q,
                   "UPDATE fleet_units SET state = ?, lease_until = NULL, imei = ?, calls = ?, "
                   "line = ?, exit_code = ?, seconds = ?, files = ?, reason = ?, finished = "
                   "now() WHERE list_name = ? AND called = ? AND unit_key = ? AND state = "
                   "'taken' AND taken_by = ?",
                   {what.outcome.result == TUnitResult::Ok ? QStringLiteral("done")
                                                           : QStringLiteral("failed"),
                    Q(what.outcome.imei), u.calls, Q(what.outcome.line), what.outcome.exitCode,
                    what.outcome.seconds, Q(Joined(what.outcome.files)), Q(what.outcome.reason),
                    Q(name_), called, Q(u.Key()), Q(owner_)},
                   error)
            : Exec(q,
                   "UPDATE fleet_units SET state = 'waiting', taken_by = '', lease_until = NULL, "
                   "queued = clock_timestamp(), imei = ?, calls = ?, reason = ? WHERE list_name "
                   "= ? AND called = ? AND unit_key = ? AND state = 'taken' AND taken_by = ?",
                   {Q(u.imei), u.calls, Q(u.lastReason), Q(name_), called, Q(u.Key()), Q(owner_)},
                   error);
    if (!ok)
        return false;
    // No row matched means the unit is no longer held under this owner's name; that is not an
    // error, and trying again would not help.
    kept = q.numRowsAffected() > 0;
    return true;
}

// Runs on the list's thread. Older held-back results are tried first; if this one cannot be stored
// either, it joins them and is retried at the next Keep, Take or renewal, and once more on
// closing.
void TSharedUnitList::Keep(const TPending& what) const {
    RetryPending();
    bool kept = true;
    std::string error;
    if (!Store(what, kept, error)) {
        // Before the lock is taken, because Lost writes a note under the same mutex.
        Lost("store " + what.unit.Key(), error);
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(what);
        return;
    }
    if (!kept)
        Note("shared list " + name_ + ": " + what.unit.Key() +
             ": another machine took it after this one's lease ran out; what this machine "
             "did with it is in its report only");
}

void TSharedUnitList::RetryPending() const {
    std::vector<TPending> waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken out under the lock and worked on without it, since Store can be slow and Lost
        // needs the mutex.
        waiting.swap(pending_);
    }
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        bool kept = true;
        std::string error;
        if (!Store(waiting[i], kept, error)) {
            Lost("store " + waiting[i].unit.Key(), error);
            std::lock_guard<std::mutex> lock(mutex_);
            // Stops at the first failure instead of waiting on a dead connection for each unit,
            // and puts the rest back in front in their old order. If the second of three fails,
            // the second and third return to the queue.
            pending_.insert(pending_.begin(), waiting.begin() + static_cast<long>(i),
                            waiting.end());
            return;
        }
        if (!kept)
            Note("shared list " + name_ + ": " + waiting[i].unit.Key() +
                 ": another machine took it after this one's lease ran out; what this machine "
                 "did with it is in its report only");
    }
}

void TSharedUnitList::Renew() const {
    std::string error;
    if (!Connect(error)) {
        Lost("renew the leases", error);
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(registry_->ConnectionName(), false);
    QSqlQuery q(db);
    // Covers all units under this owner's name, including those whose result is still held back
    // and those whose lease has run out but which nobody has taken over.
    if (!Exec(q,
              "UPDATE fleet_units SET lease_until = now() + make_interval(secs => ?) WHERE "
              "list_name = ? AND taken_by = ? AND state = 'taken'",
              {options_.leaseSeconds, Q(name_), Q(owner_)}, error))
        Lost("renew the leases", error);
}

// Blocks until the unit is back in the table or held for a retry; takes the same path as an
// interrupted unit in Finish.
void TSharedUnitList::GiveBack(const TFleetUnit& unit) {
    TPending what;
    what.unit = unit;
    Run([&] { Keep(what); });
}

void TSharedUnitList::Finish(const TFleetUnit& unit, const TUnitOutcome& outcome) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the registry is tried, so Outcomes reports this machine's own result
        // even when storing it fails or the list is closed. A second result for the same unit
        // replaces the first.
        mine_[TKey{unit.Called(), unit.Key()}] = outcome;
    }
    TPending what;
    what.unit = unit;
    if (outcome.result == TUnitResult::Interrupted) {
        // Stopped here, not done: the others may do it at once.
        what.unit.lastReason = "interrupted on " + owner_;
    } else {
        what.finished = true;
        what.outcome = outcome;
    }
    Run([&] { Keep(what); });
}

bool TSharedUnitList::ReadRows(std::vector<TSharedListRow>& rows, std::string& error) const {
    rows.clear();
    if (!Connect(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(registry_->ConnectionName(), false);
    QSqlQuery q(db);
    // Has to be set before the query is prepared; the rows are read once, front to back.
    q.setForwardOnly(true);
    if (!Exec(q,
              "SELECT called, unit_key, state, taken_by, EXTRACT(EPOCH FROM (lease_until - "
              "now())), attempts, imei, line, reason, exit_code, seconds, files FROM "
              "fleet_units WHERE list_name = ? ORDER BY seq",
              {Q(name_)}, error))
        return false;
    // Values are read by position, so the column order of the select and the indexes below have to
    // change together.
    while (q.next()) {
        TSharedListRow r;
        r.called = q.value(0).toInt() != 0;
        r.key = Std(q.value(1).toString());
        r.state = Std(q.value(2).toString());
        r.takenBy = Std(q.value(3).toString());
        // Seconds until the lease ends, negative once it has run out; a row without a lease gives
        // 0.
        r.leaseLeft = q.value(4).isNull() ? 0 : q.value(4).toDouble();
        r.attempts = q.value(5).toInt();
        r.imei = Std(q.value(6).toString());
        r.line = Std(q.value(7).toString());
        r.reason = Std(q.value(8).toString());
        r.exitCode = q.value(9).toInt();
        r.seconds = q.value(10).toDouble();
        r.files = Split(Std(q.value(11).toString()));
        rows.push_back(std::move(r));
    }
    return true;
}

bool TSharedUnitList::Rows(std::vector<TSharedListRow>& rows, std::string& error) const {
    bool ok = false;
    // Stays in place only if the list is closed and Run skips the job.
    error = "the shared list is closed";
    Run([&] {
        error.clear();
        ok = ReadRows(rows, error);
        if (!ok)
            Lost("read the list", error);
    });
    return ok;
}

std::vector<TUnitOutcome> TSharedUnitList::Outcomes() const {
    std::vector<TSharedListRow> rows;
    std::string error;
    // Read before mutex_ is taken: Rows goes through Run, which locks it, and the list's thread
    // needs it as well.
    const bool read = Rows(rows, error);
    std::map<TKey, const TSharedListRow*> byKey;
    for (const TSharedListRow& r : rows)
        byKey[TKey{r.called, r.key}] = &r;
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TUnitOutcome> out;
    // Goes through the list in its stored order and prefers this machine's own result to the
    // table's. With A finished here, B done elsewhere and C waiting, the report holds A's outcome
    // and C as not reached, and leaves B to the machine that did it.
    for (const TKey& k : order_) {
        if (const auto m = mine_.find(k); m != mine_.end()) {
            out.push_back(m->second);
            continue;
        }
        TUnitOutcome o;
        (k.called ? o.phone : o.line) = k.key;
        o.result = TUnitResult::NotReached;
        // Without the table nothing can be left out as another machine's, so each unit not handled
        // here is reported as not reached, with the error as its reason.
        if (!read) {
            o.reason = "the registry did not say what became of it: " + error;
        } else if (const auto r = byKey.find(k); r != byKey.end()) {
            const TSharedListRow& row = *r->second;
            if (row.state == "done" || row.state == "failed")
                continue;  // another machine's
            o.imei = row.imei;
            o.reason = row.state == "taken" ? "taken by " + row.takenBy : row.reason;
        }
        out.push_back(o);
    }
    return out;
}
