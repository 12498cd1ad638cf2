#include "sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "sim/Fault.h"
#include "sim/Modem.h"
#include "sim/Pty.h"
#include "sim/Replay.h"
#include "sim/StateFile.h"
#include "sim/SupportOptions.h"
#include "sim/Unit.h"

#ifdef T3SIM_HAVE_GPSPASSTHROUGH
#include "sim/GpsPassThrough.h"
#endif
#ifdef T3SIM_HAVE_BOOTLOADER
#include "sim/BootLoader.h"
#endif

namespace t3sim {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr size_t kLineMax = 8192;
constexpr auto kEscapeGuard = milliseconds(20);  // quiet after "+++" inside binary pass-through
constexpr auto kTickPeriod = milliseconds(100);
constexpr auto kSaveDebounce = milliseconds(200);
constexpr auto kPeerPoll = milliseconds(10);
// How long a line that is to close once the program has read the answer's last bytes waits
// for that at most.
constexpr auto kCloseWhenReadLimit = milliseconds(2000);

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

    microseconds ByteTime() const {
        return microseconds(opt.lineRate > 0 ? 10000000 / opt.lineRate : 0);
    }

    void Wake() {
        if (wakeFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t r = ::write(wakeFd, &one, sizeof one);
        }
    }

    // Lines() for the tests; the t3sim program keeps nothing in memory on a long run.
    void Remember(const std::string& line) {
        if (opt.keepTranscript)
            lines.push_back(line);
    }

    void Log(const char* dir, const std::string& text) {
        if (opt.verbose)
            std::fprintf(stderr, "t3sim %s %s\n", dir, Printable(text).c_str());
    }

    // ---- output ---------------------------------------------------------------------

    uint64_t Enqueue(std::string bytes, bool fromUnit, Clock::time_point due,
                     Action action = Action::None) {
        if (bytes.empty() && action == Action::None)
            return 0;
        if (fromUnit)
            Log("->", bytes);
        Chunk c;
        c.due = due;
        c.bytes = std::move(bytes);
        c.fromUnit = fromUnit;
        c.callId = modem ? modem->CallId() : 0;
        c.action = action;
        c.id = nextChunkId++;
        // Ordered by due time, so an echo does not wait behind a slow answer; a chunk that
        // has started going out stays first.
        auto it = out.begin();
        if (it != out.end() && it->sent > 0)
            ++it;
        while (it != out.end() && it->due <= c.due)
            ++it;
        const uint64_t id = c.id;
        out.insert(it, std::move(c));
        return id;
    }

    void EnqueueModem(const std::string& text, Clock::time_point due) {
        Log("=>", text);
        Enqueue(text, false, due);
    }

    std::string Garbage() {
        // No letters, so that no answer word can appear by chance.
        static const char pool[] = "0123456789#$%&*-/:;<=>?@[]^_{|}~";
        std::string g;
        auto next = [this] {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            return noise;
        };
        const int n = 8 + static_cast<int>(next() % 16);
        for (int i = 0; i < n; ++i) {
            const uint32_t r = next();
            g += (r & 1) ? static_cast<char>(0x80 + (r >> 1) % 0x7F)
                         : pool[(r >> 1) % (sizeof pool - 1)];
        }
        return g + "\r\n";
    }

    void Transmit(Clock::time_point now) {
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
                base = std::max(lineFreeAt, c.due);
                if (base > now)
                    break;
                if (base < now - bt)
                    base = now - bt;
                k = std::min<size_t>(k, static_cast<size_t>((now - base) / bt) + 1);
            }
            if (k > 0) {
                const ssize_t n = ::write(pty.Master(), c.bytes.data() + c.sent, k);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    if (errno == EAGAIN) {
                        wantWrite = true;
                        break;
                    }
                    Disconnected(now);
                    break;
                }
                transcript.Sent(now, c.bytes.data() + c.sent, static_cast<size_t>(n));
                c.sent += static_cast<size_t>(n);
                if (opt.lineRate > 0)
                    lineFreeAt = base + ByteTime() * n;
            }
            if (c.sent < c.bytes.size())
                continue;
            const Action action = c.action;
            const uint64_t id = c.id;
            out.pop_front();
            if (action == Action::DropLine) {
                LoseLineAfterAnswer(now);
                continue;
            }
            if (action != Action::None && id == dialChunk) {
                dialChunk = 0;
                if (action == Action::DialUp)
                    modem->CallUp();
                else
                    modem->DialEnded();
            }
        }
    }

    // ---- line state -----------------------------------------------------------------

    void NewConnection(Clock::time_point now) {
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

    // A line half received belongs to a session that is gone.
    void ForgetPartialInput() {
        modemLine.clear();
        unitLine.clear();
        unitOverflow = false;
        skipLf = false;
        plusRun = 0;
    }

    void Disconnected(Clock::time_point now) {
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

    bool UpdateLink(std::string& error) {
        if (opt.linkPath.empty())
            return true;
        struct stat st {};
        if (::lstat(opt.linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            error =
                "--link: " + opt.linkPath + " exists and is not a symbolic link; not replacing it";
            return false;
        }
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

    void RemoveLink() {
        if (opt.linkPath.empty())
            return;
        char target[256];
        const ssize_t n = ::readlink(opt.linkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == pty.SlavePath())
            ::unlink(opt.linkPath.c_str());
    }

    void CloseLine(Clock::time_point now) {
        Disconnected(now);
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
        if (!UpdateLink(error))
            std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        if (onPath)
            onPath(pty.SlavePath());
    }

    // A dial result still waiting to go out is withdrawn.
    void CancelDial() {
        if (!dialChunk)
            return;
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const Chunk& c) { return c.id == dialChunk; }),
                  out.end());
        dialChunk = 0;
    }

    // The call is lost; NO CARRIER goes out at `due`.
    void DropCall(Clock::time_point now, Clock::time_point due) {
        if (!modem) {
            CloseLine(now);  // a cable has no call to lose: the line goes
            return;
        }
        CancelDial();
        const bool hadCall = modem->InCall();
        EnqueueModem(modem->Drop().text, due);
        CallMayHaveEnded(hadCall);
    }

    // The line is lost right after an answer cut short by drop:N went out: the modem's call
    // ends at once; a cable closes once the program has read those bytes.
    void LoseLineAfterAnswer(Clock::time_point now) {
        if (modem) {
            DropCall(now, now);
            return;
        }
        closeWhenRead = true;
        closeDeadline = now + kCloseWhenReadLimit;
    }

    // The unit notices the loss of the call that carried the session.
    void CallMayHaveEnded(bool hadCall) {
        if (!hadCall || modem->InCall())
            return;
        unit->LineReset();
        ForgetPartialInput();
    }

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
                    int& delayMs, Cut& cut) {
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

    void OnUnitLine(const std::string& line, bool overflow, Clock::time_point now) {
        Remember(line);
        Log("<-", line);
        if (!unit->Listening(line))
            return;
        ++exchanges;
        AnswerUnitLine(line, overflow, now);
        // The running unit goes on recording its track between the lines it takes.
        if (opt.recordEvery > 0 && ++unitLines % opt.recordEvery == 0 && unit->WriteHistoryRecord())
            dirty = true;
    }

    void AnswerUnitLine(const std::string& line, bool overflow, Clock::time_point now) {
        std::optional<long> block;
        if (unit->BootActive() && line.rfind("+W", 0) == 0)
            block = ++blocks;
        const std::string body = !line.empty() && line[0] == '+' ? line.substr(1) : line;
        int delayMs = opt.latencyMs;
        Cut cut;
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
        if (cut.bytes >= 0 && static_cast<size_t>(cut.bytes) < text.size())
            text.resize(static_cast<size_t>(cut.bytes));
        Enqueue(std::move(text), true, now + milliseconds(delayMs + answer->delayMs),
                cut.drop ? Action::DropLine : Action::None);
        if (answer->changed)
            dirty = true;
    }

    void OnModemLine(const std::string& line, Clock::time_point now) {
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
        const bool hadCall = modem->InCall();
        const ModemReply reply = modem->Execute(*command);
        CallMayHaveEnded(hadCall);
        const auto due = now + milliseconds(delayMs + reply.delayMs);
        if (reply.dial) {
            Log("=>", reply.text);
            dialChunk =
                Enqueue(reply.text, false, due, reply.connects ? Action::DialUp : Action::DialEnd);
        } else {
            EnqueueModem(reply.text, due);
        }
    }

    void UnitByte(uint8_t b, Clock::time_point now) {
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
        if (opt.echo)
            Enqueue(std::string(1, static_cast<char>(b)), true, now);
        if (lfAfterCr)
            return;
        if (b == '\r' || b == '\n') {
            skipLf = b == '\r';
            if (unitLine.empty() && !unitOverflow)
                return;
            const std::string line = std::move(unitLine);
            const bool overflow = unitOverflow;
            unitLine.clear();
            unitOverflow = false;
            OnUnitLine(line, overflow, now);
            return;
        }
        if (unitLine.size() < kLineMax)
            unitLine += static_cast<char>(b);
        else
            unitOverflow = true;
    }

    void Escape(Clock::time_point now) {
        plusRun = 0;
        Log("<=", "+++");
        EnqueueModem(modem->Escape().text, now);
    }

    void DataByte(uint8_t b, Clock::time_point now) {
        // "+++" comes without a guard time before it. Inside the GPS pass-through, where
        // binary data may hold three 2B bytes, it also needs a short quiet after it.
        if (b == '+') {
            if (++plusRun > 3) {
                UnitByte('+', now);
                plusRun = 3;
            }
            plusAt = now;
            if (plusRun == 3 && !unit->PassThrough())
                Escape(now);
            return;
        }
        for (; plusRun > 0; --plusRun)
            UnitByte('+', now);
        UnitByte(b, now);
    }

    void ModemByte(uint8_t b, Clock::time_point now) {
        if (modem->Echo())
            EnqueueModem(std::string(1, static_cast<char>(b)), now);
        if (b == '\r') {
            const std::string line = std::move(modemLine);
            modemLine.clear();
            OnModemLine(line, now);
        } else if (b == 8 || b == 0x7F) {
            if (!modemLine.empty())
                modemLine.pop_back();
        } else if (b != '\n' && modemLine.size() < 512) {
            modemLine += static_cast<char>(b);
        }
    }

    void Route(const uint8_t* data, size_t n, Clock::time_point now) {
        const uint64_t epoch = lineEpoch;
        for (size_t i = 0; i < n && epoch == lineEpoch; ++i) {
            const uint8_t b = data[i];
            if (!modem) {
                UnitByte(b, now);
                continue;
            }
            switch (modem->state()) {
                case t3sim::Modem::State::Command:
                case t3sim::Modem::State::OnlineCommand:
                    ModemByte(b, now);
                    break;
                case t3sim::Modem::State::Dialling:
                    // Any character but the line end of the ATD line itself ends a dial attempt.
                    if (b == '\r' || b == '\n')
                        break;
                    CancelDial();
                    EnqueueModem(modem->AbortDial().text, now);
                    break;
                case t3sim::Modem::State::Data:
                    DataByte(b, now);
                    break;
            }
        }
    }

    void ReadInput() {
        uint8_t buf[4096];
        const uint64_t epoch = lineEpoch;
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

    void Timers(Clock::time_point now) {
        if (modem && plusRun == 3 && modem->state() == t3sim::Modem::State::Data &&
            now - plusAt >= kEscapeGuard)
            Escape(now);
        if (unit->PassThrough()) {
            if (now >= nextTick) {
                std::string frames;
                unit->Tick(now, frames);
                if (!frames.empty())
                    Enqueue(std::move(frames), true, now);
                nextTick = now + kTickPeriod;
            }
        } else {
            nextTick = now + kTickPeriod;
        }
        if (dirty && now - lastSave >= kSaveDebounce)
            SaveState(now);
    }

    void SaveState(Clock::time_point now) {
        dirty = false;
        lastSave = now;
        if (opt.statePath.empty())
            return;
        std::string error;
        if (!WriteStateFile(opt.statePath, unit->SaveState(), error))
            std::fprintf(stderr, "t3sim: %s\n", error.c_str());
    }

    void Run() {
        std::unique_lock<std::mutex> lk(mu);
        while (!stopping) {
            auto now = Clock::now();
            if (pty.IsOpen()) {
                const bool present = pty.PeerPresent();
                if (present && !connected)
                    NewConnection(now);
                else if (!present && connected) {
                    ReadInput();  // what it sent before it went
                    Disconnected(now);
                }
            }
            if (closeWhenRead && (pty.PeerUnread() == 0 || now >= closeDeadline)) {
                closeWhenRead = false;
                CloseLine(now);
            }
            Timers(now);
            Transmit(now);
            transcript.Flush();

            auto wake = now + milliseconds(500);
            if (!connected)
                wake = std::min(wake, now + kPeerPoll);
            if (!out.empty() && !wantWrite) {
                auto t = out.front().due;
                if (opt.lineRate > 0)
                    t = std::max(t, lineFreeAt);
                wake = std::min(wake, t);
            }
            if (plusRun == 3)
                wake = std::min(wake, plusAt + kEscapeGuard);
            if (closeWhenRead)
                wake = std::min(wake, now + kPeerPoll);
            if (unit->PassThrough())
                wake = std::min(wake, nextTick);
            if (dirty)
                wake = std::min(wake, lastSave + kSaveDebounce);

            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {pty.Master(), POLLIN, 0}};
            if (wantWrite)
                fds[1].events |= POLLOUT;
            const nfds_t count = connected && pty.IsOpen() ? 2 : 1;
            const auto wait = std::max<Clock::duration>(wake - now, Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            lk.unlock();
            const int r = ::ppoll(fds, count, &ts, nullptr);
            lk.lock();
            if (r <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                uint64_t v;
                [[maybe_unused]] ssize_t n = ::read(wakeFd, &v, sizeof v);
            }
            if (count == 2 && connected) {
                if (fds[1].revents & POLLOUT)
                    wantWrite = false;
                if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
                    ReadInput();
            }
        }
    }
};

Simulator::Simulator(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Simulator::~Simulator() {
    Stop();
}

void Simulator::OnDevicePath(std::function<void(const std::string&)> callback) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->onPath = std::move(callback);
}

bool Simulator::Start(std::string* error) {
    Impl& d = *impl_;
    std::string why;
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        d.pty.Close();
        if (d.wakeFd >= 0)
            ::close(d.wakeFd);
        d.wakeFd = -1;
        return false;
    };
    {
        std::lock_guard<std::mutex> lk(d.mu);
        if (d.started)
            return fail("already started");
        if (!d.opt.replayPath.empty()) {
            RecordingError refused;
            d.replay = LoadReplay(d.opt.replayPath, {d.opt.strict, d.opt.speed}, refused);
            if (!d.replay)
                return fail("--replay " + d.opt.replayPath + ": " + refused.Text());
            d.opt.modem = d.opt.modem || d.replay->Modem();
            if (d.opt.strict)
                d.opt.latencyMs = 0;  // the recording's own delays instead
        }
        const Options& o = d.opt;
        UnitConfig config;
        config.cable = !o.modem;
        config.version = VersionFor(o);
        config.typepan = o.typepan;
        config.imei = o.imei;
        config.history = o.history;
        config.wrapped = o.wrapped;
        config.seed = o.seed;
        config.flashedVersion = o.flashedVersion;
        config.eraseDelayMs = o.eraseDelayMs;
        config.frozen.insert(o.frozen.begin(), o.frozen.end());
        config.replyForm = o.replyForm;
        if (d.replay) {
            d.replay->Configure(config);
            config.cable = !o.modem;
            // What the command line names wins over the recording.
            if (!o.version.empty())
                config.version = o.version;
            if (!o.typepan.empty())
                config.typepan = o.typepan;
            if (!o.imei.empty())
                config.imei = o.imei;
        }
        d.unit = std::make_unique<Unit>(config);
        for (const auto& name : o.frozen)
            if (!d.unit->IsParam(name))
                return fail("--frozen '" + name + "' is not a parameter of the unit");
        d.noise = o.seed ? o.seed : 1;
        if (!o.statePath.empty()) {
            auto content = ReadStateFile(o.statePath, why);
            if (!why.empty())
                return fail(why);
            if (content && !d.unit->LoadState(*content, why))
                return fail("state file " + o.statePath + ": " + why);
        }
        if (d.replay) {
            if (!d.replay->Seed(*d.unit, why))
                return fail("--replay " + o.replayPath + ": " + why);
            if (o.verbose)
                for (const auto& line : d.replay->Summary())
                    std::fprintf(stderr, "t3sim replay: %s\n", line.c_str());
        }
        ApplyGpsOptions(o, *d.unit);
        for (const auto& [name, value] : o.presets)
            if (!d.unit->SetParam(name, value, &why))
                return fail("--set " + why);
        if (o.modem) {
            ModemConfig mc;
            mc.registration = o.registration;
            mc.registerAfter = o.registerAfter;
            mc.dial = o.dial;
            mc.dialTo.insert(o.dialTo.begin(), o.dialTo.end());
            mc.dialDelayMs = o.dialDelayMs;
            d.modem = std::make_unique<t3sim::Modem>(mc);
        }
        for (const auto& text : o.faults) {
            auto fault = ParseFault(text, &why);
            if (!fault)
                return fail(why);
            d.faults.Add(*fault, 0, 0);
        }
        d.transcript.Keep(o.keepTranscript);
        if (!o.transcriptPath.empty() && !d.transcript.OpenFile(o.transcriptPath, why))
            return fail(why);
        d.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (d.wakeFd < 0)
            return fail(std::string("eventfd: ") + std::strerror(errno));
        if (!d.pty.Open(why))
            return fail(why);
        if (!d.UpdateLink(why))
            return fail(why);
        const auto now = Clock::now();
        d.transcript.Event(now, "opened " + d.pty.SlavePath());
        d.lastSave = now;
        d.nextTick = now;
        d.lineFreeAt = now;
        d.started = true;
        if (d.onPath)
            d.onPath(d.pty.SlavePath());
    }
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void Simulator::Stop() {
    Impl& d = *impl_;
    if (!d.thread.joinable())
        return;
    d.stopping = true;
    d.Wake();
    d.thread.join();
    std::lock_guard<std::mutex> lk(d.mu);
    d.SaveState(Clock::now());
    d.transcript.Flush();
    d.RemoveLink();
    d.pty.Close();
    if (d.wakeFd >= 0)
        ::close(d.wakeFd);
    d.wakeFd = -1;
}

std::string Simulator::DevicePath() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->pty.SlavePath();
}

bool Simulator::AddFault(const std::string& fault, std::string* error) {
    auto parsed = ParseFault(fault, error);
    if (!parsed)
        return false;
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->faults.Add(*parsed, impl_->exchanges, impl_->blocks);
    return true;
}

void Simulator::ClearFaults() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->faults.Clear();
}

void Simulator::DropCall() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (!impl_->unit)
        return;
    const auto now = Clock::now();
    impl_->DropCall(now, now);
    impl_->Wake();
}

void Simulator::CloseLine() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (!impl_->unit)
        return;
    impl_->CloseLine(Clock::now());
    impl_->Wake();
}

std::optional<std::string> Simulator::Param(const std::string& name) const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (!impl_->unit)
        return std::nullopt;
    return impl_->unit->Param(name);
}

bool Simulator::SetParam(const std::string& name, const std::string& value, std::string* error) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (!impl_->unit) {
        if (error)
            *error = "not started";
        return false;
    }
    if (!impl_->unit->SetParam(name, value, error))
        return false;
    impl_->dirty = true;
    return true;
}

std::map<std::string, std::string> Simulator::Params() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (!impl_->unit)
        return {};
    return impl_->unit->Params();
}

bool Simulator::CableSession() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->unit && impl_->unit->CableSession();
}

int Simulator::PgpsCount() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->unit ? impl_->unit->PgpsCount() : 0;
}

ModemStatus Simulator::Modem() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    ModemStatus s;
    const auto* m = impl_->modem.get();
    if (!m)
        return s;
    s.present = true;
    s.offHook = m->OffHook();
    s.dataMode = m->state() == t3sim::Modem::State::Data;
    s.echo = m->Echo();
    s.lastNumber = m->LastNumber();
    s.bearer = m->Bearer();
    s.calls = m->Calls();
    s.numbers = m->Numbers();
    s.registrationQueries = m->RegistrationQueries();
    return s;
}

std::vector<std::string> Simulator::Lines() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->lines;
}

long Simulator::Exchanges() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->exchanges;
}

int Simulator::Connections() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->connections;
}

std::vector<TranscriptEntry> Simulator::TranscriptEntries() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->transcript.Entries();
}

void Simulator::ClearTranscript() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->transcript.Clear();
}

std::vector<std::vector<uint8_t>> Simulator::GpsFrames() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
#ifdef T3SIM_HAVE_GPSPASSTHROUGH
    if (impl_->unit && impl_->unit->Gps())
        return impl_->unit->Gps()->ReceivedFrames();
#endif
    return {};
}

int Simulator::GpsChecksumErrors() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
#ifdef T3SIM_HAVE_GPSPASSTHROUGH
    if (impl_->unit && impl_->unit->Gps())
        return impl_->unit->Gps()->ChecksumErrors();
#endif
    return 0;
}

int Simulator::BootBlocksAccepted() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
#ifdef T3SIM_HAVE_BOOTLOADER
    if (impl_->unit && impl_->unit->Boot())
        return impl_->unit->Boot()->BlocksAccepted();
#endif
    return 0;
}

std::optional<std::string> Simulator::FlashedVersion() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
#ifdef T3SIM_HAVE_BOOTLOADER
    if (impl_->unit && impl_->unit->Boot())
        return impl_->unit->Boot()->FlashedVersion();
#endif
    return std::nullopt;
}

void Simulator::WithUnit(const std::function<void(Unit&)>& f) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (impl_->unit)
        f(*impl_->unit);
    impl_->dirty = true;
    impl_->Wake();
}

}  // namespace t3sim
