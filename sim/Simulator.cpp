// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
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

void Simulator::Impl::Run() {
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
        // Waits until the program has read the answer or the deadline has passed, so a program
        // that stops reading cannot hold the line open for good.
        if (closeWhenRead && (pty.PeerUnread() == 0 || now >= closeDeadline)) {
            closeWhenRead = false;
            CloseLine(now);
        }
        Timers(now);
        Transmit(now);
        transcript.Flush();

        // Longest sleep: the deadlines below only shorten it, so the loop goes round about twice a
        // second even when idle.
        auto wake = now + milliseconds(500);
        // Without a program the pty is left out of the poll set below, so an opening is noticed
        // only by looking again every 10 ms.
        if (!connected)
            wake = std::min(wake, now + kPeerPoll);
        // While wantWrite is set, POLLOUT ends the sleep instead. Using the due time of a blocked
        // chunk here would give a zero wait and a busy loop.
        if (!out.empty() && !wantWrite) {
            auto t = out.front().due;
            // With a line rate set, a chunk that is due still waits for the line: due at 5 ms with
            // the line free at 8 ms means waking at 8 ms.
            if (opt.lineRate > 0)
                t = std::max(t, lineFreeAt);
            wake = std::min(wake, t);
        }
        // Timers has to run once the quiet after the third plus is over, though no byte arrives to
        // wake the loop.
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
        // A pty master whose other end is closed can keep reporting POLLHUP, which would end every
        // wait at once, so it is polled only while a program is connected.
        const nfds_t count = connected && pty.IsOpen() ? 2 : 1;
        // A deadline may already have passed. ppoll refuses a negative time, so the wait is held
        // at zero or above.
        const auto wait = std::max<Clock::duration>(wake - now, Clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        // What was worked out above may be out of date once the lock is taken again, as another
        // thread can change any member during the wait.
        lk.unlock();
        const int r = ::ppoll(fds, count, &ts, nullptr);
        lk.lock();
        // On a timeout or an interrupted wait there are no events to look at; the top of the loop
        // checks the deadlines again.
        if (r <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            // Reading resets the eventfd's counter. Left unread, it would stay readable and every
            // later ppoll would return at once.
            uint64_t v;
            [[maybe_unused]] ssize_t n = ::read(wakeFd, &v, sizeof v);
        }
        // Tests `connected` again because the line may have changed hands while the lock was free.
        if (count == 2 && connected) {
            if (fds[1].revents & POLLOUT)
                wantWrite = false;
            // A hang-up goes through ReadInput too, so bytes sent before the program closed are
            // handled before the disconnect.
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
                ReadInput();
        }
    }
}

// Only stores the options and the time origin of the transcript; the unit, the pty and the thread
// come with Start.
Simulator::Simulator(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Joins the thread before Impl goes away, since Run works on it by reference and destroying a
// joinable std::thread ends the process.
Simulator::~Simulator() {
    Stop();
}

void Simulator::OnDevicePath(std::function<void(const std::string&)> callback) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->onPath = std::move(callback);
}

// The order of the steps decides which setting wins: the state file is loaded first, then the
// recording seeds the unit, then the GPS options and presets are applied. The device is opened
// only after the options have been accepted, so a refused option leaves no pty behind.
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
            // A recording made through a modem switches the modem on even if the option was not
            // given. This must come before `config.cable` and the modem itself are derived from
            // the option.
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
            // Set again because Configure has just filled in the recording's values; the merged
            // modem option decides.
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
        // The names can be checked only now, as it is the unit that knows its parameters.
        for (const auto& name : o.frozen)
            if (!d.unit->IsParam(name))
                return fail("--frozen '" + name + "' is not a parameter of the unit");
        // Seed 0 becomes 1, so seeds 0 and 1 start with the same noise.
        d.noise = o.seed ? o.seed : 1;
        if (!o.statePath.empty()) {
            // An empty result with no error text means there is nothing to load, and the unit
            // keeps its configured values.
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
        // Applied last, so a preset replaces a value from the state file or the recording.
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
            // Both counters start at zero here, so these faults count from the first exchange and
            // block.
            d.faults.Add(*fault, 0, 0);
        }
        d.transcript.Keep(o.keepTranscript);
        if (!o.transcriptPath.empty() && !d.transcript.OpenFile(o.transcriptPath, why))
            return fail(why);
        // Non-blocking, so that the read in Run, made while holding `mu`, cannot stall the
        // simulator.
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
        // Called before the thread exists, so the owner learns the path before any byte is served.
        if (d.onPath)
            d.onPath(d.pty.SlavePath());
    }
    // Run uses the unit without testing for null, so the thread may start only after the setup
    // above has succeeded.
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

// Does nothing if the thread is not running, so a second call, or the destructor after an explicit
// Stop, is harmless.
void Simulator::Stop() {
    Impl& d = *impl_;
    if (!d.thread.joinable())
        return;
    d.stopping = true;
    // Ends a sleep that could otherwise last up to 500 ms.
    d.Wake();
    // Joined without holding `mu`: Run must take the lock again after its wait before it can see
    // `stopping`.
    d.thread.join();
    std::lock_guard<std::mutex> lk(d.mu);
    // Saves even when nothing is marked dirty, so a change still inside the 200 ms debounce is not
    // lost.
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
    // Passes the present counts as the starting point: a fault added after 7 exchanges counts from
    // 7, not from Start.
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
    // The second time is when NO CARRIER is due, here at once; the wake-up keeps the loop from
    // sleeping past it.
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
    // Marks the state for saving but does not wake the loop, so the write may wait for the end of
    // the present sleep, at most half a second, plus any debounce left.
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
    // Without a modem, or before Start, the caller gets the defaults: `present` false and `echo`
    // true.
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
    // The unit may have no GPS component, which gives an empty list just as before Start.
    if (impl_->unit && impl_->unit->Gps())
        return impl_->unit->Gps()->ReceivedFrames();
    return {};
}

int Simulator::GpsChecksumErrors() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (impl_->unit && impl_->unit->Gps())
        return impl_->unit->Gps()->ChecksumErrors();
    return 0;
}

int Simulator::BootBlocksAccepted() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (impl_->unit && impl_->unit->Boot())
        return impl_->unit->Boot()->BlocksAccepted();
    return 0;
}

std::optional<std::string> Simulator::FlashedVersion() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    if (impl_->unit && impl_->unit->Boot())
        return impl_->unit->Boot()->FlashedVersion();
    return std::nullopt;
}

void Simulator::WithUnit(const std::function<void(Unit&)>& f) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    // `f` must not call the simulator's own methods: `mu` is not recursive, so the thread would
    // lock itself out.
    if (impl_->unit)
        f(*impl_->unit);
    // There is no telling what `f` changed, so the state is saved in any case.
    impl_->dirty = true;
    impl_->Wake();
}

}  // namespace t3sim
