// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session controller on the in-process stand-in's pty without a worker
// thread, as the flashing thread finds it once the update dialog has
// stopped the worker; a recording flashing-thread view; test images cut
// from the built-in one.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "firmware/FirmwareImages.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateThread.h"
#include "firmware/UpdateView.h"
#include "link/ModemWorker.h"
#include "session/Controller.h"
#include "session/OutArray.h"
#include "sim/BootLoader.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/session/RecordingBridge.h"
#include "tests/support/SessionRig.h"

inline t3sim::Options FastUnit(bool modem = false) {
    t3sim::Options o;
    o.modem = modem;
    o.latencyMs = 2;
    o.eraseDelayMs = 10;
    o.dialDelayMs = 50;
    return o;
}

// A quick final wait: the tests need its parts, not its length.
inline TFlashTiming QuickFinalWait() {
    return {450, 150};
}

// The built-in image's header and its first `dataLines` data lines.
inline std::vector<std::string> ImagePrefix(int dataLines) {
    static const TFirmwareImages images = TFirmwareImages::Builtin();
    const auto& all = images.Lines(3);
    return {all.begin(), all.begin() + 1 + dataLines};
}

// The bank sums the unit expects, worked out here on their own: block k
// (from 0) is the XOR of its lines' characters 10 to 41 read as bytes, and
// goes into bank k mod 4.
inline std::array<std::uint8_t, 4> ExpectedSums(const std::vector<std::string>& image, int blocks) {
    std::array<std::uint8_t, 4> sums{};
    for (int k = 0; k < blocks; ++k) {
        unsigned x = 0;
        for (int i = 1 + 8 * k; i < 1 + 8 * (k + 1) && i < static_cast<int>(image.size()); ++i)
            for (std::size_t c = 9; c + 2 < image[static_cast<std::size_t>(i)].size(); c += 2)
                x ^= std::stoul(image[static_cast<std::size_t>(i)].substr(c, 2), nullptr, 16);
        sums[static_cast<std::size_t>(k % 4)] ^= static_cast<std::uint8_t>(x);
    }
    return sums;
}

inline std::string EndLine(const std::array<std::uint8_t, 4>& sums) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "+EE%02X%02X%02X%02X", sums[0], sums[1], sums[2], sums[3]);
    return buf;
}

// Notes every call of the flashing thread, with the thread that made it.
class TRecordingView : public TUpdateView {
  public:
    void Running() override { Note("Running"); }
    void ProgressTotal(int parts) override { Note("Total " + std::to_string(parts)); }
    void ProgressStep() override { Note("Step"); }
    void ProgressFull() override { Note("Full"); }
    void Stage(const std::string& text) override { Note("Stage " + text); }
    void Elapsed(const std::string& text) override { Note("Elapsed " + text); }
    void Remaining(const std::string& text) override { Note("Remaining " + text); }
    void DisableExit() override { Note("DisableExit"); }
    void Success() override { Note("Success"); }
    void Failure() override { Note("Failure"); }

    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : Calls())
            n += c == call;
        return n;
    }
    // The stage texts in order, each once for a run of equal ones.
    std::vector<std::string> Stages() const {
        std::vector<std::string> out;
        for (const auto& c : Calls())
            if (c.rfind("Stage ", 0) == 0 && (out.empty() || out.back() != c.substr(6)))
                out.push_back(c.substr(6));
        return out;
    }

  private:
    void Note(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Notes what the service procedure shows and logs.
class TRecordingServiceView : public TServiceFlashView {
  public:
    void ProgressReset() override { calls.push_back("Reset"); }
    void ProgressTotal(int parts) override { calls.push_back("Total " + std::to_string(parts)); }
    void ProgressStep() override { calls.push_back("Step"); }
    void ProgressFull() override { calls.push_back("Full"); }
    void LogLine(const std::string& text) override { logged.push_back(text); }
    void ProcessMessages() override { ++processed; }
    void WaitWithProgress(int totalMs, int stepMs) override {
        calls.push_back("Wait " + std::to_string(totalMs) + "/" + std::to_string(stepMs));
    }
    std::vector<std::string> calls;
    std::vector<std::string> logged;
    int processed = 0;
};

// "+W0008:…" -> "+W0008".
inline std::vector<std::string> Heads(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l.rfind("+W", 0) == 0 ? l.substr(0, 6) : l);
    return out;
}

class TFlashRig : public TSessionRig {
  public:
    explicit TFlashRig(t3sim::Options options, std::string phone = {}) : TSessionRig(options) {
        bridge.phonePanel = phone;
        TLinkSettings settings;
        settings.phone = phone;
        settings.waitRegistration = false;
        Open(bridge, settings);
        SetBuild(options.build);
        controller->VersionText = t3sim::VersionFor(options);
    }
    ~TFlashRig() { Close(); }

    bool CableConnect() { return controller->Device().CableConnect(); }
    // The data call, as the connection sequence places it.
    bool Dial() {
        modem->CheckModem();
        modem->SetDataBearer();
        return modem->Dial();
    }

    // Lines received since the last one that begins with `marker`.
    std::vector<std::string> LinesAfterLast(const std::string& marker) const {
        const auto all = sim.Lines();
        std::size_t from = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(marker, 0) == 0)
                from = i + 1;
        return {all.begin() + static_cast<long>(from), all.end()};
    }

    std::array<std::uint8_t, 4> UnitBankSums() {
        std::array<std::uint8_t, 4> sums{};
        sim.WithUnit([&](t3sim::Unit& u) { sums = u.Boot()->BankSums(); });
        return sums;
    }

    // The session log's lines so far, time stamps removed.
    std::vector<std::string> LogLines() {
        while (auto e = queue.Take())
            if (e->Kind == okMemo) {
                const std::string& v = static_cast<const TMemoOut&>(*e).Value;
                logLines_.push_back(v.size() > 20 ? v.substr(20) : v);
            }
        return logLines_;
    }

    TRecordingBridge bridge;

  private:
    std::vector<std::string> logLines_;
};

// Waits for a condition of another thread, up to a limit.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
