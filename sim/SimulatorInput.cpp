// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Taking what the program sends: the unit's lines, the modem's commands,
// binary pass-through and the faults that change an exchange.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/BootLoader.h"
#include "sim/GpsPassThrough.h"
#include "sim/SimulatorImpl.h"
#include "sim/StateFile.h"
#include "sim/SupportOptions.h"

namespace t3sim {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using namespace engine;

// Turns the bytes a program sends into exchanges and queues the answers. ReadInput drains the pty
// into Route, which picks the unit or the modem for each byte by the modem's state; lines are
// collected bytewise and handed to OnUnitLine or OnModemLine. Both count the exchange first and
// then ask ApplyFault, where true means nothing more is to be done and false may still leave a
// delay or a cut for the caller to apply. Answers go to the `out` queue with a due time, not
// straight to the line. Run calls ReadInput and Timers with `mu` held.
bool Simulator::Impl::ApplyFault(const std::optional<FaultSpec>& fault, bool fromUnit,
                                 Clock::time_point now, int& delayMs, Cut& cut) {
    if (!fault)
        return false;
    Log("!!", fault->text);
    const auto due = now + milliseconds(fromUnit ? opt.latencyMs : 0);
    switch (fault->kind) {
        case FaultKind::Silence:
            return true;
        case FaultKind::Error:
            Enqueue(fromUnit ? "ERROR\r\n" : "\r\nERROR\r\n", fromUnit,
                    due + milliseconds(fault->slowMs));
            return true;
        case FaultKind::Garbage:
            Enqueue(Garbage(), fromUnit, due);
            return true;
        case FaultKind::Drop:
            if (fromUnit && fault->cutBytes >= 0) {
                cut = {fault->cutBytes, true};
                return false;
            }
            DropCall(now, due);
            return true;
        case FaultKind::Cut:
            if (!fromUnit)
                return true;
            cut = {fault->cutBytes, false};
            return false;
        case FaultKind::Close:
            CloseLine(now);
            return true;
        case FaultKind::Slow:
            delayMs = fault->slowMs;
            return false;
    }
    return false;
}

void Simulator::Impl::OnUnitLine(const std::string& line, bool overflow, Clock::time_point now) {
    Remember(line);
    Log("<-", line);
    // A line the unit is not listening to is remembered and logged, but not counted, so it does
    // not bring an after:N fault nearer.
    if (!unit->Listening(line))
        return;
    ++exchanges;
    AnswerUnitLine(line, overflow, now);
    // The running unit goes on recording its track between the lines it takes.
    if (opt.recordEvery > 0 && ++unitLines % opt.recordEvery == 0 && unit->WriteHistoryRecord())
        dirty = true;
}

void Simulator::Impl::AnswerUnitLine(const std::string& line, bool overflow,
                                     Clock::time_point now) {
    std::optional<long> block;
    // Only "+W" lines sent while the boot loader is active move the block count; for other lines
    // `block` stays empty.
    if (unit->BootActive() && line.rfind("+W", 0) == 0)
        block = ++blocks;
    // The plus is removed only for matching faults; the unit still gets the line as it came.
    const std::string body = !line.empty() && line[0] == '+' ? line.substr(1) : line;
    int delayMs = opt.latencyMs;
    Cut cut;
    // A settled fault returns before the unit sees the line, so nothing is changed by it. With a
    // cut, the unit still carries the line out and only the answer is shortened.
    if (ApplyFault(faults.Match(body, exchanges, block), true, now, delayMs, cut))
        return;
    // The refusal of a line too long is an answer like any other: a cut or drop
    // applies to it too.
    std::optional<UnitAnswer> answer;
    if (overflow) {
        answer = UnitAnswer{"ERROR\r\n"};
    } else {
        std::string note;
        answer = replay ? replay->HandleLine(*unit, line, note) : unit->HandleLine(line);
        if (!note.empty())
            Log("..", note);
    }
    if (!answer)
        return;
    std::string text = answer->text;
    // Only ever shortens, since resize would pad a short text with zero bytes: a cut of 4 makes
    // "ERROR\r\n" into "ERRO", a cut of 20 leaves it whole.
    if (cut.bytes >= 0 && static_cast<size_t>(cut.bytes) < text.size())
        text.resize(static_cast<size_t>(cut.bytes));
    // The loss of the line travels with the chunk, so it follows the bytes instead of overtaking
    // them. Delays add up: 20 ms latency and 100 ms from the answer make 120 ms, while a slow
    // fault takes the place of the latency.
    Enqueue(std::move(text), true, now + milliseconds(delayMs + answer->delayMs),
            cut.drop ? Action::DropLine : Action::None);
    if (answer->changed)
        dirty = true;
}

void Simulator::Impl::OnModemLine(const std::string& line, Clock::time_point now) {
    Remember(line);
    Log("<=", line);
    const auto command = t3sim::Modem::CommandText(line);
    if (!command)
        return;
    ++exchanges;
    int delayMs = 0;
    Cut cut;
    if (ApplyFault(faults.Match(*command, exchanges, std::nullopt), false, now, delayMs, cut))
        return;
    // Must be read before Execute, as the command itself may end the call and the unit then has to
    // be told.
    const bool hadCall = modem->InCall();
    const ModemReply reply = modem->Execute(*command);
    CallMayHaveEnded(hadCall);
    const auto due = now + milliseconds(delayMs + reply.delayMs);
    if (reply.dial) {
        Log("=>", reply.text);
        // The id is kept so that CancelDial can withdraw the result if the program breaks off the
        // dialling before it goes out.
        dialChunk =
            Enqueue(reply.text, false, due, reply.connects ? Action::DialUp : Action::DialEnd);
    } else {
        EnqueueModem(reply.text, due);
    }
}

void Simulator::Impl::UnitByte(uint8_t b, Clock::time_point now) {
    // Holds for the one byte after a CR, so "AB\r\n" ends one line and not two.
    const bool lfAfterCr = skipLf && b == '\n';
    skipLf = false;
    if (unit->PassThrough()) {
        if (lfAfterCr)
            return;  // the end of the line that switched the pass-through on
        std::string answer;
        unit->FeedPassThrough(&b, 1, answer);
        int delayMs = 0;
        if (replay)
            replay->PassThroughByte(b, answer, delayMs);
        if (!answer.empty())
            Enqueue(std::move(answer), true, now + milliseconds(opt.latencyMs + delayMs));
        return;
    }
    // Comes after the pass-through branch, so binary data is not echoed. The echo is due at once,
    // without the latency.
    if (opt.echo)
        Enqueue(std::string(1, static_cast<char>(b)), true, now);
    if (lfAfterCr)
        return;
    if (b == '\r' || b == '\n') {
        skipLf = b == '\r';
        // Empty lines are dropped without counting as an exchange.
        if (unitLine.empty() && !unitOverflow)
            return;
        const std::string line = std::move(unitLine);
        const bool overflow = unitOverflow;
        // The buffer is emptied before the line is handled, since a moved-from string has no
        // certain content and the next line must start clean.
        unitLine.clear();
        unitOverflow = false;
        OnUnitLine(line, overflow, now);
        return;
    }
    // Byte 8193 and those after it are dropped, but the flag remembers them, so the line is
    // answered with ERROR instead of being run cut short.
    if (unitLine.size() < kLineMax)
        unitLine += static_cast<char>(b);
    else
        unitOverflow = true;
}

void Simulator::Impl::Escape(Clock::time_point now) {
    // Clears the held pluses; otherwise DataByte would hand them to the unit as data later.
    plusRun = 0;
    Log("<=", "+++");
    EnqueueModem(modem->Escape().text, now);
}

void Simulator::Impl::DataByte(uint8_t b, Clock::time_point now) {
    // "+++" comes without a guard time before it. Inside the GPS pass-through, where
    // binary data may hold three 2B bytes, it also needs a short quiet after it.
    if (b == '+') {
        // Keeps the last three pluses as a possible escape. In pass-through, "++++" sends the
        // first one on to the unit and holds the other three.
        if (++plusRun > 3) {
            UnitByte('+', now);
            plusRun = 3;
        }
        plusAt = now;
        if (plusRun == 3 && !unit->PassThrough())
            Escape(now);
        return;
    }
    // Another byte proves that the held pluses were data, so they go to the unit first and the
    // order is kept: "+A" arrives as "+" and then "A".
    for (; plusRun > 0; --plusRun)
        UnitByte('+', now);
    UnitByte(b, now);
}

void Simulator::Impl::ModemByte(uint8_t b, Clock::time_point now) {
    // Echoed before the line is handled, so the echo of the CR is queued ahead of the reply.
    if (modem->Echo())
        EnqueueModem(std::string(1, static_cast<char>(b)), now);
    if (b == '\r') {
        const std::string line = std::move(modemLine);
        modemLine.clear();
        OnModemLine(line, now);
    } else if (b == 8 || b == 0x7F) {
        // Backspace and delete take back one character; on an empty line there is nothing to
        // remove.
        if (!modemLine.empty())
            modemLine.pop_back();
    } else if (b != '\n' && modemLine.size() < 512) {
        // Characters past 512 are ignored without a flag, so an overlong command runs with its
        // first 512.
        modemLine += static_cast<char>(b);
    }
}

void Simulator::Impl::Route(const uint8_t* data, size_t n, Clock::time_point now) {
    const uint64_t epoch = lineEpoch;
    // A changed epoch means the line was replaced while a byte was handled; the rest of the buffer
    // belonged to the old line and is dropped.
    for (size_t i = 0; i < n && epoch == lineEpoch; ++i) {
        const uint8_t b = data[i];
        if (!modem) {
            UnitByte(b, now);
            continue;
        }
        // Looked up for each byte, because a command in the middle of a buffer can change where
        // the bytes after it belong.
        switch (modem->state()) {
            case t3sim::Modem::State::Command:
            case t3sim::Modem::State::OnlineCommand:
                ModemByte(b, now);
                break;
            case t3sim::Modem::State::Dialling:
                // Any character but the line end of the ATD line itself ends a dial attempt.
                if (b == '\r' || b == '\n')
                    break;
                // Withdrawn first, so that the waiting dial result cannot follow the reply to the
                // abort.
                CancelDial();
                EnqueueModem(modem->AbortDial().text, now);
                break;
            case t3sim::Modem::State::Data:
                DataByte(b, now);
                break;
        }
    }
}

void Simulator::Impl::ReadInput() {
    uint8_t buf[4096];
    const uint64_t epoch = lineEpoch;
    // Reads until nothing is left, and stops early if handling the data closed or replaced the
    // line.
    while (connected && epoch == lineEpoch) {
        const ssize_t n = ::read(pty.Master(), buf, sizeof buf);
        const auto now = Clock::now();
        if (n > 0) {
            transcript.Received(now, buf, static_cast<size_t>(n));
            Route(buf, static_cast<size_t>(n), now);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        Disconnected(now);  // read 0 or EIO: the program closed its end
    }
}

void Simulator::Impl::Timers(Clock::time_point now) {
    if (modem && plusRun == 3 && modem->state() == t3sim::Modem::State::Data &&
        now - plusAt >= kEscapeGuard)
        Escape(now);
    if (unit->PassThrough()) {
        if (now >= nextTick) {
            std::string frames;
            unit->Tick(now, frames);
            if (!frames.empty())
                Enqueue(std::move(frames), true, now);
            // Counted from now and not from the missed due time, so a late round does not cause a
            // burst of ticks.
            nextTick = now + kTickPeriod;
        }
    } else {
        nextTick = now + kTickPeriod;
    }
    // Measured from the last save, not the last change: after a save at 0 ms, changes at 50 and
    // 120 ms share one write at about 200 ms.
    if (dirty && now - lastSave >= kSaveDebounce)
        SaveState(now);
}

void Simulator::Impl::SaveState(Clock::time_point now) {
    // Cleared even without a state file, or Run would keep finding a save overdue and stop
    // sleeping. After a failed write the next try comes with the next change or with Stop.
    dirty = false;
    lastSave = now;
    if (opt.statePath.empty())
        return;
    std::string error;
    if (!WriteStateFile(opt.statePath, unit->SaveState(), error))
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
}

}  // namespace t3sim
