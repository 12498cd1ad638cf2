// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Putting bytes on the line, at the line's rate, and following the line's
// state: connections, calls, drops and closes.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

namespace {

// Queues output chunks in due order, writes them to the pseudo-terminal no faster than the
// configured line rate, and resets the shared state when a connection or call begins or ends.
// Enqueue places a chunk, Transmit writes from the front of the queue, and a chunk's action runs
// only after its last byte is out. These methods share out, connected, wantWrite, dialChunk and
// lineFreeAt. A write error ends the connection through Disconnected, after which Transmit does
// nothing until connected is set again.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

// Ten bits a byte, in whole microseconds: a rate of 9600 gives 10000000 / 9600 = 1041. A rate of 0
// turns pacing off, and Transmit tests for that before it divides by this value.
std::chrono::microseconds Simulator::Impl::ByteTime() const {
    return microseconds(opt.lineRate > 0 ? 10000000 / opt.lineRate : 0);
}

void Simulator::Impl::Wake() {
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(wakeFd, &one, sizeof one);
    }
}

void Simulator::Impl::Remember(const std::string& line) {
    if (opt.keepTranscript)
        lines.push_back(line);
}

void Simulator::Impl::Log(const char* dir, const std::string& text) {
    if (opt.verbose)
        std::fprintf(stderr, "t3sim %s %s\n", dir, Printable(text).c_str());
}

// Returns the chunk's id, or 0 when there is neither text nor action. An empty chunk with an
// action is still queued, and acts when its turn comes.
uint64_t Simulator::Impl::Enqueue(std::string bytes, bool fromUnit, Clock::time_point due,
                                  Action action) {
    if (bytes.empty() && action == Action::None)
        return 0;
    if (fromUnit)
        Log("->", bytes);
    Chunk c;
    c.due = due;
    c.bytes = std::move(bytes);
    c.fromUnit = fromUnit;
    // Ties the chunk to the present call, so that Transmit can throw it away if another call has
    // begun by the time it is due.
    c.callId = modem ? modem->CallId() : 0;
    c.action = action;
    c.id = nextChunkId++;
    // Ordered by due time, so an echo does not wait behind a slow answer; a chunk that
    // has started going out stays first.
    auto it = out.begin();
    if (it != out.end() && it->sent > 0)
        ++it;
    // The <= keeps chunks with equal due times in the order they were queued: with 10, 20, 20
    // waiting, a new one due at 20 goes in fourth and one due at 15 goes in second.
    while (it != out.end() && it->due <= c.due)
        ++it;
    const uint64_t id = c.id;
    out.insert(it, std::move(c));
    return id;
}

// Queued with fromUnit false, so Transmit sends it in whatever state the modem is; a unit's answer
// needs the data state.
void Simulator::Impl::EnqueueModem(const std::string& text, Clock::time_point due) {
    Log("=>", text);
    Enqueue(text, false, due);
}

std::string Simulator::Impl::Garbage() {
    // No letters, so that no answer word can appear by chance.
    static const char pool[] = "0123456789#$%&*-/:;<=>?@[]^_{|}~";
    std::string g;
    // A xorshift step on the state in noise: the same starting value gives the same garbage again.
    auto next = [this] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return noise;
    };
    const int n = 8 + static_cast<int>(next() % 16);
    for (int i = 0; i < n; ++i) {
        // The lowest bit picks the kind and the rest picks the character. r = 5 gives 0x80 + 2 =
        // 0x82, r = 4 gives pool[2], which is '2'. The high bytes end at 0xFE, and the - 1 keeps
        // the string's closing null out of the choice.
        const uint32_t r = next();
        g += (r & 1) ? static_cast<char>(0x80 + (r >> 1) % 0x7F)
                     : pool[(r >> 1) % (sizeof pool - 1)];
    }
    return g + "\r\n";
}

// Sends what may go out now and returns at the first obstacle: a chunk not yet due, a busy line, a
// full terminal or a lost connection. Only the front chunk is looked at, so the order of the queue
// is the order on the line.
void Simulator::Impl::Transmit(Clock::time_point now) {
    while (!out.empty() && connected && !wantWrite && pty.IsOpen()) {
        Chunk& c = out.front();
        if (c.fromUnit && modem &&
            (modem->state() != t3sim::Modem::State::Data || c.callId != modem->CallId())) {
            out.pop_front();  // the call it belonged to is gone, or the modem is not online
            continue;
        }
        if (c.due > now)
            break;
        size_t k = c.bytes.size() - c.sent;
        Clock::time_point base = now;
        if (opt.lineRate > 0 && k > 0) {
            const auto bt = ByteTime();
            // A byte can start once the chunk is due and the byte before it has left the line.
            base = std::max(lineFreeAt, c.due);
            if (base > now)
                break;
            // At most one byte time of lateness is made up, so a late call does not send a burst.
            // With a byte time of 1041 us and base 500 us ago, 500 / 1041 + 1 allows one byte;
            // with base held at 1041 us ago it allows two.
            if (base < now - bt)
                base = now - bt;
            k = std::min<size_t>(k, static_cast<size_t>((now - base) / bt) + 1);
        }
        // k is 0 for a chunk that carries only an action: nothing is written and the action
        // follows below.
        if (k > 0) {
            const ssize_t n = ::write(pty.Master(), c.bytes.data() + c.sent, k);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN) {
                    // The terminal takes no more at present. The unsent rest stays at the front,
                    // and wantWrite keeps this loop from running until it is cleared.
                    wantWrite = true;
                    break;
                }
                Disconnected(now);
                break;
            }
            transcript.Sent(now, c.bytes.data() + c.sent, static_cast<size_t>(n));
            c.sent += static_cast<size_t>(n);
            // Counted from base and not from now, so that small delays between calls do not add up
            // and slow the line below its rate.
            if (opt.lineRate > 0)
                lineFreeAt = base + ByteTime() * n;
        }
        if (c.sent < c.bytes.size())
            continue;
        // Copied first, because pop_front destroys the chunk that c refers to.
        const Action action = c.action;
        const uint64_t id = c.id;
        out.pop_front();
        if (action == Action::DropLine) {
            LoseLineAfterAnswer(now);
            continue;
        }
        // The modem learns how the dialling ended only once the text is out in full, and only if
        // this chunk is still the awaited one.
        if (action != Action::None && id == dialChunk) {
            dialChunk = 0;
            if (action == Action::DialUp)
                modem->CallUp();
            else
                modem->DialEnded();
        }
    }
}

void Simulator::Impl::NewConnection(Clock::time_point now) {
    connected = true;
    ++connections;
    transcript.Event(now, "connected");
    if (modem)
        modem->Reset();
    unit->LineReset();
    ForgetPartialInput();
    out.clear();
    dialChunk = 0;
    wantWrite = false;
    closeWhenRead = false;
    lineFreeAt = now;
}

// Without this, the start of a line left by one caller would be joined to the first line of the
// next.
void Simulator::Impl::ForgetPartialInput() {
    modemLine.clear();
    unitLine.clear();
    unitOverflow = false;
    skipLf = false;
    plusRun = 0;
}

// Returns early when there is no connection, so it may be called twice and the transcript gets one
// event for each loss.
void Simulator::Impl::Disconnected(Clock::time_point now) {
    if (!connected)
        return;
    connected = false;
    out.clear();
    dialChunk = 0;
    wantWrite = false;
    closeWhenRead = false;
    pty.FlushPeerInput();
    transcript.Event(now, "disconnected");
}

bool Simulator::Impl::UpdateLink(std::string& error) {
    if (opt.linkPath.empty())
        return true;
    struct stat st {};
    // lstat looks at the link itself, so a link from an earlier run may be replaced while a file
    // or directory of that name is refused.
    if (::lstat(opt.linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = "--link: " + opt.linkPath + " exists and is not a symbolic link; not replacing it";
        return false;
    }
    // The link is made under a temporary name and renamed over the old one, so the path does not
    // go missing in between. symlink fails on an existing name, hence the unlink of a leftover
    // first.
    const std::string temp = opt.linkPath + ".t3sim-new";
    ::unlink(temp.c_str());
    if (::symlink(pty.SlavePath().c_str(), temp.c_str()) != 0 ||
        ::rename(temp.c_str(), opt.linkPath.c_str()) != 0) {
        error = "--link: cannot link " + opt.linkPath + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void Simulator::Impl::RemoveLink() {
    if (opt.linkPath.empty())
        return;
    char target[256];
    const ssize_t n = ::readlink(opt.linkPath.c_str(), target, sizeof target - 1);
    // Removed only while it still points to this terminal; a link that has since been pointed
    // elsewhere stays. readlink adds no closing null, so the length comes from n.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == pty.SlavePath())
        ::unlink(opt.linkPath.c_str());
}

void Simulator::Impl::CloseLine(Clock::time_point now) {
    Disconnected(now);
    // Needed besides the call above, which leaves the queue alone when nothing was connected.
    out.clear();
    pty.Close();
    ++lineEpoch;
    transcript.Event(now, "closed");
    std::string error;
    if (!pty.Open(error)) {
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        return;
    }
    transcript.Event(now, "opened " + pty.SlavePath());
    // The reopened terminal may have another path, so the link and the onPath listener are told.
    // After a failed open neither is touched.
    if (!UpdateLink(error))
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
    if (onPath)
        onPath(pty.SlavePath());
}

// Takes the pending dial result out of the queue, so that an abandoned call cannot come up later.
void Simulator::Impl::CancelDial() {
    if (!dialChunk)
        return;
    out.erase(
        std::remove_if(out.begin(), out.end(), [&](const Chunk& c) { return c.id == dialChunk; }),
        out.end());
    dialChunk = 0;
}

void Simulator::Impl::DropCall(Clock::time_point now, Clock::time_point due) {
    if (!modem) {
        CloseLine(now);  // a cable has no call to lose: the line goes
        return;
    }
    CancelDial();
    // Asked before Drop, since afterwards the modem can no longer tell whether a call was lost.
    const bool hadCall = modem->InCall();
    EnqueueModem(modem->Drop().text, due);
    CallMayHaveEnded(hadCall);
}

void Simulator::Impl::LoseLineAfterAnswer(Clock::time_point now) {
    if (modem) {
        DropCall(now, now);
        return;
    }
    // On a cable the close is put off, so that the answer just written can still be read; the
    // deadline bounds the wait.
    closeWhenRead = true;
    closeDeadline = now + kCloseWhenReadLimit;
}

// Acts only on the change from a call to none, so hadCall must be taken before the modem is told
// to do anything. When it is false, modem is not touched.
void Simulator::Impl::CallMayHaveEnded(bool hadCall) {
    if (!hadCall || modem->InCall())
        return;
    unit->LineReset();
    ForgetPartialInput();
}

}  // namespace t3sim
