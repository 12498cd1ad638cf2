// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fleet run's list of units held in the PostgreSQL registry, so that
// several machines, each with its own modems or cables, work through one
// list: each unit is taken by one machine only (a row lock, skipped by the
// others while it is held), for a lease that the machine renews while the
// unit's session runs. A machine that stops without a word (killed, its
// power or network gone) leaves its units to the others once their leases
// run out; one that stops cleanly gives them back at once.
//
// Qt's rule for database connections (one thread per connection) is kept by
// a thread of the list's own that owns the connection and runs every
// statement; the lines' threads wait for it. Every list name, number and
// port goes to the database as a bound value.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fleet/UnitList.h"
#include "registry/RegistryLocation.h"

class TUnitRegistry;

// One unit of a shared list as the database holds it.
struct TSharedListRow {
    std::string key;  // its number, or the port of a unit on a cable
    bool called = false;
    std::string state;     // "waiting", "taken", "done", "failed"
    std::string takenBy;   // the machine and process that holds or last held it
    double leaseLeft = 0;  // seconds left of the lease of a unit taken (negative: ran out)
    int attempts = 0;      // how often it was taken
    std::string imei, line, reason;
    int exitCode = -1;
    double seconds = 0;
    std::vector<std::string> files;
};

class TSharedUnitList : public TUnitList {
  public:
    struct TOptions {
        // How long a unit stays taken without a word from its machine.
        int leaseSeconds = 60;
        // How often the leases of the units held are renewed: -1 a third of
        // the lease; 0 never (a machine that has stopped, for tests).
        int renewMs = -1;
        // Who takes units: empty for this machine's name and process id.
        std::string owner;
        int connectTimeoutS = 5;
    };

    enum class TOpen {
        Created,      // a new list of the units given
        Joined,       // the list of that name, as it is
        NoSuchList,   // no list of that name, and no units given to make it
        OtherUnits,   // the list holds other units than those given
        Unavailable,  // the registry cannot be reached or read
    };

    TSharedUnitList(TRegistryLocation where, std::string name, TOptions options);
    ~TSharedUnitList() override;
    TSharedUnitList(const TSharedUnitList&) = delete;
    TSharedUnitList& operator=(const TSharedUnitList&) = delete;

    // Makes the list of `units` when there is none of the name, else joins
    // the one there is: with no units given, or with the same units (in any
    // order), so that every machine may run the same command line.
    TOpen Open(const std::vector<TFleetUnit>& units, std::string& error);

    TTake Take(const TFleetLine& line, TFleetUnit& unit) override;
    void GiveBack(const TFleetUnit& unit) override;
    // An interrupted unit goes back to the list for the others; any other
    // outcome is stored with the unit for good.
    void Finish(const TFleetUnit& unit, const TUnitOutcome& outcome) override;
    // What this machine did, and the units of the list nobody has finished;
    // the units other machines finished are theirs to report.
    std::vector<TUnitOutcome> Outcomes() const override;

    // The whole list, in its order.
    bool Rows(std::vector<TSharedListRow>& rows, std::string& error) const;
    const std::string& Owner() const { return owner_; }
    std::size_t Size() const { return order_.size(); }
    // Waits for what the registry still has to take and lets the
    // connection go; called by the destructor too.
    void Close();
    // What went wrong with the registry while the run went, each said once;
    // handed over as read.
    std::vector<std::string> TakeNotes();

  private:
    struct TKey {
        bool called = false;
        std::string key;
        auto operator<=>(const TKey&) const = default;
    };
    // A unit given back or finished, on its way to the registry.
    struct TPending {
        TFleetUnit unit;
        bool finished = false;  // else given back
        TUnitOutcome outcome;
    };
    // Runs `job` on the connection's thread and waits for it.
    void Run(const std::function<void()>& job) const;
    void Loop();
    // On the connection's thread:
    bool Connect(std::string& error) const;
    void Lost(const std::string& what, const std::string& error) const;
    void Renew() const;
    void RetryPending() const;
    bool TakeOn(const TFleetLine& line, TFleetUnit& unit, TTake& take, std::string& error) const;
    // Stores a unit given back or finished; `kept` false when another
    // machine holds it now.
    bool Store(const TPending& what, bool& kept, std::string& error) const;
    void Keep(const TPending& what) const;
    bool ReadRows(std::vector<TSharedListRow>& rows, std::string& error) const;
    void Note(const std::string& text) const;

    TRegistryLocation where_;
    std::string name_;
    TOptions options_;
    std::string owner_;
    std::vector<TKey> order_;  // the list's units in its order

    mutable std::mutex mutex_;  // what follows, and the queue
    mutable std::condition_variable wake_;
    mutable std::deque<std::function<void()>> jobs_;
    bool quit_ = false;
    mutable std::map<TKey, TUnitOutcome> mine_;  // the units this machine finished
    mutable std::vector<std::string> notes_;
    mutable std::vector<std::string> told_;
    // Results the registry could not take yet, tried again as it comes back.
    mutable std::vector<TPending> pending_;
    // Since when the registry does not answer (a line gives up after a while).
    mutable std::chrono::steady_clock::time_point failingSince_{};

    // Owned by the connection's thread.
    mutable std::unique_ptr<TUnitRegistry> registry_;
    std::thread thread_;
};
