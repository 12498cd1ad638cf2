// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole session against the in-process stand-in: the queue, the link, the
// controller and the worker thread, built and freed in the window's order,
// with a recording window bridge and a drain on the test's thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecordingBridge.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "session/WindowBridge.h"
#include "sim/Simulator.h"
#include "tests/support/SessionRig.h"

// What the window would have shown, collected by draining the queue.
struct TShown {
    std::vector<std::string> status;    // progress dialog status line texts
    std::vector<std::string> log;       // memo lines, time stamp removed
    std::vector<std::string> controls;  // "form/control=value" of kinds 2, 3 and 11
    std::vector<std::string> panels;    // "N=text" of status panels
    std::vector<std::string> messages;  // message boxes
    bool okPressed = false;
    bool disconnectPressed = false;

    bool Logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    bool HasControl(const std::string& entry) const {
        for (const auto& c : controls)
            if (c == entry)
                return true;
        return false;
    }
    std::string Panel(int n) const {
        std::string last;
        const std::string prefix = std::to_string(n) + "=";
        for (const auto& p : panels)
            if (p.rfind(prefix, 0) == 0)
                last = p.substr(prefix.size());
        return last;
    }
};

struct TSessionSetup {
    t3sim::Options sim;
    std::string phone;  // empty: cable
    bool waitRegistration = true;
    TPollTiming timing;
};

class TSession : public TSessionRig {
  public:
    explicit TSession(TSessionSetup setup) : TSessionRig(setup.sim), setup_(std::move(setup)) {
        bridge.phonePanel = setup_.phone;
        TLinkSettings settings;
        settings.phone = setup_.phone;
        settings.waitRegistration = setup_.waitRegistration;
        settings.timing = setup_.timing;
        Open(bridge, settings);
    }

    ~TSession() { Close(); }

    // The window's Disconnect: stop, wait, free in order.
    void Close() {
        TSessionRig::Close();
        Drain();
    }

    void Drain() {
        while (auto e = queue.Take())
            Apply(*e);
    }

    // Drains until pred holds or the time runs out.
    template <class Pred>
    bool DrainUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(40)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Drain();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Drain();
        return pred();
    }

    // Drains until the worker's loop has made `n` more whole passes, or it
    // ended; whether it made them. The pass under way when this is called
    // may have looked before the caller's last step: with n >= 2 at least
    // one whole pass came after it.
    bool LetLoopPass(std::uint64_t n) {
        const std::uint64_t until = thread->Passes() + n;
        DrainUntil([&] { return thread->Passes() >= until || thread->Finished(); });
        return thread->Passes() >= until;
    }

    // Starts the worker and waits for the outcome of the connection.
    bool ConnectAndWait() {
        thread->Start();
        DrainUntil([&] { return shown.okPressed || thread->Finished(); });
        if (thread->Finished()) {
            Drain();
            return shown.okPressed;
        }
        bridge.disconnectEnabled.store(true);  // the window enables Disconnect after OK
        return true;
    }

    // Unit and modem command lines the stand-in received.
    std::vector<std::string> Lines() const { return sim.Lines(); }

    TSessionSetup setup_;
    TRecordingBridge bridge;
    TShown shown;

  private:
    void Apply(const TOutElement& e) {
        switch (e.Kind) {
            case okMemo: {
                const std::string& v = static_cast<const TMemoOut&>(e).Value;
                // "dd.MM.yyyy HH:mm:ss " in front
                shown.log.push_back(v.size() > 20 ? v.substr(20) : v);
                break;
            }
            case okControl:
            case okColor: {
                const auto& c = static_cast<const TControlOut&>(e);
                if (c.Target == t3target::SplashStatus)
                    shown.status.push_back(c.Value);
                if (c.Target == t3target::SplashOk && t3verb::IsClick(c.Value))
                    shown.okPressed = true;
                if (c.Target == t3target::Disconnect && t3verb::IsClick(c.Value))
                    shown.disconnectPressed = true;
                shown.controls.push_back(c.Target.Form + "/" + c.Target.Control + "=" + c.Value);
                break;
            }
            case okComp: {
                const auto& c = static_cast<const TCompOut&>(e);
                shown.controls.push_back(c.Target.Form + "/" + c.Target.Control + "=" + c.Value);
                break;
            }
            case okStatus: {
                const auto& s = static_cast<const TStatusOut&>(e);
                shown.panels.push_back(std::to_string(s.Panel) + "=" + s.Value);
                break;
            }
            case okMsg:
                shown.messages.push_back(static_cast<const TMsgOut&>(e).Value);
                break;
            default:
                break;
        }
    }
};
