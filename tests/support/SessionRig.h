// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-process stand-in on a pty, the output queue, and one session link
// to the stand-in, built as the window builds it on Connect. A test's rig
// derives from it and adds the window bridge it needs (built on `queue`)
// and what it records; it calls Close() in its destructor, since the link
// must go before the bridge it calls.

#include <memory>
#include <stdexcept>
#include <string>

#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "session/WindowBridge.h"
#include "sim/Simulator.h"

class TSessionRig {
  public:
    // Starts the stand-in; throws when it cannot.
    explicit TSessionRig(const t3sim::Options& options) : sim(options) {
        std::string error;
        if (!sim.Start(&error))
            throw std::runtime_error("t3sim: " + error);
    }
    ~TSessionRig() { Close(); }
    TSessionRig(const TSessionRig&) = delete;
    TSessionRig& operator=(const TSessionRig&) = delete;

    // A new link on the stand-in's pty (its device is filled in), in place
    // of the one before.
    void Open(TWindowBridge& window, TLinkSettings settings = {}) {
        Close();
        settings.device = sim.DevicePath();
        link = std::make_unique<TSessionLink>(queue, window, settings);
        controller = &link->Controller();
        thread = &link->Worker();
        modem = &link->Modem();
    }

    // The unit's version as the connection sequence finds it.
    void SetBuild(int build) {
        controller->ShellVersion = 600;
        controller->BuildNumber = build;
    }

    // A cable session without the connection sequence (its RTS pulse alone
    // takes 6 s): the link opened, the firmware build set, "CABLE CONNECT"
    // said. Throws when the unit does not take it.
    void OpenCable(TWindowBridge& window, int build, TLinkSettings settings = {}) {
        Open(window, settings);
        SetBuild(build);
        if (!controller->Device().CableConnect())
            throw std::runtime_error("no cable session");
        controller->CableSession = true;
    }

    // Frees the link in reverse order, a started worker stopped first.
    void Close() {
        controller = nullptr;
        thread = nullptr;
        modem = nullptr;
        link.reset();
    }

    t3sim::Simulator sim;
    TOutArray queue;
    std::unique_ptr<TSessionLink> link;
    // The link's, while it stands.
    TController* controller = nullptr;
    TMainThread* thread = nullptr;
    TModemWorker* modem = nullptr;
};
