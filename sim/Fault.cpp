// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Fault.h"

#include <cstdlib>

namespace t3sim {

namespace {

// Takes plain decimal digits only, so an empty text, a sign or a space is refused. `out` is
// written before the check against `max`, so it means something only when the result is true.
bool ParseCount(const std::string& text, long max, long& out) {
    // Nine digits make at most 999999999, which fits even a 32-bit long, so strtol cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return out <= max;
}

// `error` may be null, in which case the reason is dropped. ParseFault ignores the false and
// returns nullopt itself.
bool Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

std::optional<FaultSpec> ParseFault(const std::string& text, std::string* error) {
    FaultSpec fault;
    fault.text = text;
    std::string body = text;
    // The star comes off before the split, so it is never part of the trigger: "drop@cmd:AB*"
    // gives the command "AB" with repeat set, "drop@cmd:AB**" the command "AB*".
    if (!body.empty() && body.back() == '*') {
        fault.repeat = true;
        body.pop_back();
    }
    // The first '@' splits, so a later one stays in the trigger: "drop@cmd:A@B" waits for "A@B".
    const auto at = body.find('@');
    if (at == std::string::npos) {
        Fail(error, "fault '" + text + "': expected KIND@TRIGGER");
        return std::nullopt;
    }
    const std::string kind = body.substr(0, at);
    const std::string trigger = body.substr(at + 1);

    if (kind == "silence")
        fault.kind = FaultKind::Silence;
    else if (kind == "error")
        fault.kind = FaultKind::Error;
    else if (kind.rfind("error:", 0) == 0) {
        long ms = 0;
        if (!ParseCount(kind.substr(6), 600000, ms)) {
            Fail(error,
                 "fault '" + text + "': error:MS needs a delay in milliseconds (at most 600000)");
            return std::nullopt;
        }
        // The same kind as plain "error"; only slowMs differs, which stays 0 there.
        fault.kind = FaultKind::Error;
        fault.slowMs = static_cast<int>(ms);
    } else if (kind == "garbage")
        fault.kind = FaultKind::Garbage;
    else if (kind == "drop")
        fault.kind = FaultKind::Drop;
    else if (kind == "close")
        fault.kind = FaultKind::Close;
    else if (kind.rfind("cut:", 0) == 0 || kind.rfind("drop:", 0) == 0) {
        const bool cut = kind[0] == 'c';
        // "drop:0" stores 0, which stays distinct from the -1 that plain "drop" leaves in
        // cutBytes.
        if (!ParseCount(kind.substr(cut ? 4 : 5), 999999999, fault.cutBytes)) {
            Fail(error, "fault '" + text + "': " + (cut ? "cut" : "drop") +
                            ":N needs the number of bytes of the answer that go out");
            return std::nullopt;
        }
        fault.kind = cut ? FaultKind::Cut : FaultKind::Drop;
    } else if (kind.rfind("slow:", 0) == 0) {
        long ms = 0;
        if (!ParseCount(kind.substr(5), 600000, ms)) {
            Fail(error,
                 "fault '" + text + "': slow:MS needs a delay in milliseconds (at most 600000)");
            return std::nullopt;
        }
        fault.kind = FaultKind::Slow;
        fault.slowMs = static_cast<int>(ms);
    } else {
        Fail(error, "fault '" + text + "': unknown kind '" + kind +
                        "' (silence, error, error:MS, garbage, slow:MS, drop, close, cut:N, "
                        "drop:N)");
        return std::nullopt;
    }

    if (trigger.rfind("after:", 0) == 0) {
        fault.trigger = TriggerKind::After;
        if (!ParseCount(trigger.substr(6), 999999999, fault.count)) {
            Fail(error, "fault '" + text + "': after:N needs a count");
            return std::nullopt;
        }
    } else if (trigger.rfind("block:", 0) == 0) {
        fault.trigger = TriggerKind::Block;
        if (!ParseCount(trigger.substr(6), 999999999, fault.count)) {
            Fail(error, "fault '" + text + "': block:N needs a count");
            return std::nullopt;
        }
    } else if (trigger.rfind("cmd:", 0) == 0) {
        fault.trigger = TriggerKind::Command;
        fault.command = trigger.substr(4);
        // An empty name would match every line, since Match compares only as many characters as
        // the name has.
        if (fault.command.empty()) {
            Fail(error, "fault '" + text + "': cmd:NAME needs a name");
            return std::nullopt;
        }
    } else {
        Fail(error, "fault '" + text + "': unknown trigger '" + trigger +
                        "' (after:N, cmd:NAME, block:N)");
        return std::nullopt;
    }
    return fault;
}

// The counts so far become this entry's own zero point, so faults added at different times count
// independently. The order of adding is also the order of precedence in Match.
void FaultPlan::Add(const FaultSpec& fault, long exchanges, long blocks) {
    faults_.push_back(Entry{fault, exchanges, blocks, false});
}

// The first unused entry that hits wins and ends the search, so later entries that would also hit
// are not used up and can still fire on a later call.
std::optional<FaultSpec> FaultPlan::Match(const std::string& line, long exchange,
                                          std::optional<long> block) {
    for (auto& f : faults_) {
        if (f.used)
            continue;
        bool hit = false;
        switch (f.fault.trigger) {
            case TriggerKind::After: {
                // A one-shot fault whose exchange went to another fault fires on the next one.
                hit = exchange - f.baseExchanges > f.fault.count;
                break;
            }
            case TriggerKind::Command:
                // A prefix test; a line shorter than the name compares unequal.
                hit = line.compare(0, f.fault.command.size(), f.fault.command) == 0;
                break;
            case TriggerKind::Block:
                // The check of `block` comes first because an exchange without a block number has
                // nothing to dereference and must not hit.
                hit = block && *block - f.baseBlocks > f.fault.count;
                break;
        }
        if (!hit)
            continue;
        // `f` refers to the stored entry, so the mark outlasts this call, while the caller gets a
        // copy of the fault.
        if (!f.fault.repeat)
            f.used = true;
        return f.fault;
    }
    return std::nullopt;
}

}  // namespace t3sim
