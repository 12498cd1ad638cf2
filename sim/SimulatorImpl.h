// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stand-in's engine behind Simulator: one thread that owns the pty, the
// unit, the modem and what is queued to go out. SimulatorOutput.cpp puts
// bytes on the line and follows its state, SimulatorInput.cpp takes what
// the program sends (faults included), Simulator.cpp runs the loop and
// answers the owner's calls. Every member is guarded by `mu`.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/Fault.h"
#include "sim/Modem.h"
#include "sim/Pty.h"
#include "sim/Replay.h"
#include "sim/Simulator.h"
#include "sim/Transcript.h"
#include "sim/Unit.h"

namespace t3sim {

namespace engine {

inline constexpr size_t kLineMax = 8192;
// Quiet after "+++" inside binary pass-through.
inline constexpr auto kEscapeGuard = std::chrono::milliseconds(20);
inline constexpr auto kTickPeriod = std::chrono::milliseconds(100);
inline constexpr auto kSaveDebounce = std::chrono::milliseconds(200);
inline constexpr auto kPeerPoll = std::chrono::milliseconds(10);
// How long a line that is to close once the program has read the answer's last bytes waits
// for that at most.
inline constexpr auto kCloseWhenReadLimit = std::chrono::milliseconds(2000);

}  // namespace engine

struct Simulator::Impl {
    enum class Action { None, DialUp, DialEnd, DropLine };
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
        size_t sent = 0;
        bool fromUnit = false;
        uint64_t callId = 0;
        Action action = Action::None;
        uint64_t id = 0;
    };

    explicit Impl(Options o) : opt(std::move(o)), origin(Clock::now()), transcript(origin) {}

    Options opt;
    Clock::time_point origin;
    mutable std::mutex mu;
    std::thread thread;
    std::atomic<bool> stopping{false};
    bool started = false;
    int wakeFd = -1;
    std::function<void(const std::string&)> onPath;

    Pty pty;
    bool connected = false;
    int connections = 0;
    uint64_t lineEpoch = 0;

    std::unique_ptr<Unit> unit;
    std::unique_ptr<Replay> replay;  // --replay: the unit answers from a recorded session
    std::unique_ptr<t3sim::Modem> modem;
    Transcript transcript;
    FaultPlan faults;
    std::vector<std::string> lines;
    long exchanges = 0;
    long blocks = 0;
    long unitLines = 0;  // lines the unit took, for --record-every
    // A cable pulled in the middle of an answer: the line closes once the program has read
    // what went out before (a pty throws away what is unread when it closes).
    bool closeWhenRead = false;
    Clock::time_point closeDeadline;

    std::string modemLine;
    std::string unitLine;
    bool unitOverflow = false;
    bool skipLf = false;
    int plusRun = 0;
    Clock::time_point plusAt;

    std::deque<Chunk> out;
    Clock::time_point lineFreeAt;
    uint64_t nextChunkId = 1;
    uint64_t dialChunk = 0;
    bool wantWrite = false;
    Clock::time_point nextTick;
    bool dirty = false;
    Clock::time_point lastSave;
    uint32_t noise = 1;

    std::chrono::microseconds ByteTime() const;

    void Wake();

    // Lines() for the tests; the t3sim program keeps nothing in memory on a long run.
    void Remember(const std::string& line);

    void Log(const char* dir, const std::string& text);

    // ---- output ---------------------------------------------------------------------

    uint64_t Enqueue(std::string bytes, bool fromUnit, Clock::time_point due,
                     Action action = Action::None);

    void EnqueueModem(const std::string& text, Clock::time_point due);

    std::string Garbage();

    void Transmit(Clock::time_point now);

    // ---- line state -----------------------------------------------------------------

    void NewConnection(Clock::time_point now);

    // A line half received belongs to a session that is gone.
    void ForgetPartialInput();

    void Disconnected(Clock::time_point now);

    bool UpdateLink(std::string& error);

    void RemoveLink();

    void CloseLine(Clock::time_point now);

    // A dial result still waiting to go out is withdrawn.
    void CancelDial();

    // The call is lost; NO CARRIER goes out at `due`.
    void DropCall(Clock::time_point now, Clock::time_point due);

    // The line is lost right after an answer cut short by drop:N went out: the modem's call
    // ends at once; a cable closes once the program has read those bytes.
    void LoseLineAfterAnswer(Clock::time_point now);

    // The unit notices the loss of the call that carried the session.
    void CallMayHaveEnded(bool hadCall);

    // ---- input ----------------------------------------------------------------------

    // How much of an answer goes out, and whether the line is lost after it.
    struct Cut {
        long bytes = -1;  // -1: the whole answer
        bool drop = false;
    };

    // Applies a fault to an exchange; returns true when the exchange is settled by it, or
    // sets `delayMs` for a slow answer or `cut` for an answer that stops short. On a modem
    // line, which has no answer of the unit to cut, cut:N is silence and drop:N a drop.
    bool ApplyFault(const std::optional<FaultSpec>& fault, bool fromUnit, Clock::time_point now,
                    int& delayMs, Cut& cut);

    void OnUnitLine(const std::string& line, bool overflow, Clock::time_point now);

    void AnswerUnitLine(const std::string& line, bool overflow, Clock::time_point now);

    void OnModemLine(const std::string& line, Clock::time_point now);

    void UnitByte(uint8_t b, Clock::time_point now);

    void Escape(Clock::time_point now);

    void DataByte(uint8_t b, Clock::time_point now);

    void ModemByte(uint8_t b, Clock::time_point now);

    void Route(const uint8_t* data, size_t n, Clock::time_point now);

    void ReadInput();

    void Timers(Clock::time_point now);

    void SaveState(Clock::time_point now);

    void Run();
};

}  // namespace t3sim
