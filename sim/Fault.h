// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Faults the stand-in injects on request: KIND@TRIGGER[*].
//   KIND    silence | error[:MS] | garbage | slow:MS | drop | close | cut:N | drop:N
//           (cut:N and drop:N: the unit's answer stops after its first N bytes; with drop:N
//           the line is lost there)
//   TRIGGER after:N    the exchange that follows the first N (counted from when the fault is set)
//           cmd:NAME   a line that begins with NAME (unit lines without their leading '+')
//           block:N    the firmware block that follows the first N blocks
//   *       every time the trigger holds, not just the first
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace t3sim {

enum class FaultKind { Silence, Error, Garbage, Slow, Drop, Close, Cut };
enum class TriggerKind { After, Command, Block };

struct FaultSpec {
    FaultKind kind = FaultKind::Silence;
    int slowMs = 0;  // slow:MS, and error:MS (the refusal comes MS late)
    // cut:N, drop:N: the bytes of the answer that go out; -1 for a drop before any answer.
    long cutBytes = -1;
    TriggerKind trigger = TriggerKind::After;
    long count = 0;       // N of after:N and block:N
    std::string command;  // NAME of cmd:NAME
    bool repeat = false;
    std::string text;  // the fault as written on the command line, for messages
};

// Parses one fault description; on a malformed one returns nullopt and says why in `error`.
std::optional<FaultSpec> ParseFault(const std::string& text, std::string* error = nullptr);

// The faults in force and what has been counted since each was set.
class FaultPlan {
  public:
    // `exchanges` and `blocks` are the counts so far; the triggers count from there.
    void Add(const FaultSpec& fault, long exchanges, long blocks);
    void Clear() { faults_.clear(); }
    bool Empty() const { return faults_.empty(); }

    // Called for every exchange with its number (1 for the first since start) and, for a
    // firmware block, the block's number likewise. Returns the fault that hits it; a fault
    // without '*' is used up by that.
    std::optional<FaultSpec> Match(const std::string& line, long exchange,
                                   std::optional<long> block);

  private:
    struct Entry {
        FaultSpec fault;
        long baseExchanges = 0;
        long baseBlocks = 0;
        bool used = false;
    };
    std::vector<Entry> faults_;
};

}  // namespace t3sim
