// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The unit itself: its text command language and parameter store, the cable session, and
// the components behind it (history ring, GPS pass-through, boot loader).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "sim/Options.h"

namespace t3sim {

class HistoryRing;
class GpsPassThrough;
class BootLoader;

struct UnitConfig {
    bool cable = true;  // the port is the unit's cable (no modem in front)
    std::string version = "REV 07.600.082";
    std::string typepan;  // empty: a value that fits the build
    std::string imei;     // empty: the default
    int history = 0;
    bool wrapped = false;
    uint32_t seed = 1;
    std::string flashedVersion = "REV 07.600.082";
    int eraseDelayMs = 2000;
    // Parameters that take a write (and answer OK) but keep their value.
    std::set<std::string> frozen;
    ReplyForm replyForm = ReplyForm::Lines;
};

struct UnitAnswer {
    std::string text;
    int delayMs = 0;       // beyond the unit's latency (the boot loader's erase, for one)
    bool changed = false;  // the store changed (for the state file)
};

class Unit {
  public:
    explicit Unit(const UnitConfig& config);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // Whether the unit takes `line` at all: on the cable only "CABLE CONNECT" until a
    // cable session is open.
    bool Listening(const std::string& line) const {
        return !config_.cable || cableSession_ || line == "CABLE CONNECT";
    }
    // One received line, CR LF removed. nullopt: the unit stays silent (no cable session).
    std::optional<UnitAnswer> HandleLine(const std::string& line);

    // While the GPS pass-through is on, bytes go to the receiver instead of the command
    // language; its answers are appended to `out`.
    bool PassThrough() const;
    void FeedPassThrough(const uint8_t* data, size_t n, std::string& out);
    void Tick(std::chrono::steady_clock::time_point now, std::string& out);

    bool BootActive() const;
    bool CableSession() const { return cableSession_; }
    // A new connection on the line, or the end of the call that carried it: the cable
    // session is over, a pass-through left on is ended, and the boot loader gives way to the
    // running firmware (the flash keeps its blocks, so a resumed run needs no new erase).
    void LineReset();
    // The unit records the next point of its track in its history ring, as it does while it
    // runs; false when it has no ring.
    bool WriteHistoryRecord();

    // The store, in the unit's own encoding. SetParam checks the value as a write would
    // (the build gates aside) and also takes "MFLAG", the raised event flags.
    std::optional<std::string> Param(const std::string& name) const;
    bool SetParam(const std::string& name, const std::string& value, std::string* error = nullptr);
    // Stores a value without the checks of a write, as a damaged store or a firmware the
    // program does not know may hold it (an operating mode beyond 5, say). False for a name
    // that is no parameter of the store.
    bool ForceParam(const std::string& name, const std::string& value);
    // Whether `name` is a parameter of the store (as Param and SetParam name it).
    bool IsParam(const std::string& name) const { return params_.count(name) != 0; }
    const std::map<std::string, std::string>& Params() const { return params_; }

    std::string VersionText() const;
    int PgpsCount() const { return pgpsCount_; }

    HistoryRing* History() { return history_.get(); }
    GpsPassThrough* Gps() { return gps_.get(); }
    BootLoader* Boot() { return boot_.get(); }
    const GpsPassThrough* Gps() const { return gps_.get(); }
    const BootLoader* Boot() const { return boot_.get(); }

    // Everything --state keeps: the store, the flashed version, the history ring.
    std::string SaveState() const;
    bool LoadState(const std::string& text, std::string& error);

  private:
    std::optional<UnitAnswer> Dispatch(const std::string& body);
    // The answer to a read of `name`, in the form the unit is told to answer in.
    std::string Read(const std::string& name, const std::string& value) const;
    bool Newer(int build) const;

    UnitConfig config_;
    std::map<std::string, std::string> params_;
    bool cableSession_ = false;
    int pgpsCount_ = 0;
    std::optional<std::string> flashed_;
    std::unique_ptr<HistoryRing> history_;
    std::unique_ptr<GpsPassThrough> gps_;
    std::unique_ptr<BootLoader> boot_;
};

}  // namespace t3sim
