// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "session/Controller.h"
#include "session/MainThread.h"

class TComPortWorker;
class TLogWriter;
class TModemWorker;
class TOutArray;
class TWindowBridge;

// The line one session link opens, and where its exchanges are logged.
struct TLinkSettings {
    std::string device;  // the serial port's path
    std::string phone;   // the unit's number for a GSM call; empty: the unit's own cable
    bool waitRegistration = true;
    // false: the port is never opened and nothing is logged; for work that
    // needs a controller (the unit's version) but no exchange.
    bool open = true;
    // Exchanges go to the session log on the queue unless another writer is
    // named here, and nowhere when `unlogged`.
    TLogWriter* log = nullptr;
    bool unlogged = false;
    TPollTiming timing;

    // A controller with no line behind it.
    static TLinkSettings NoLine() {
        TLinkSettings s;
        s.device = "/dev/null";
        s.open = false;
        s.unlogged = true;
        return s;
    }
};

// The objects of one connection: the log writer, the port worker with its
// serial port, the modem engine, the session controller and the worker
// thread. They are built in that order and freed in reverse, so nothing
// outlives what it talks through; a front end holds one link per connection
// and drops it to disconnect. The queue and the window bridge are the front
// end's and must outlive the link.
class TSessionLink {
  public:
    // Builds the stack and opens the port (see TLinkSettings::open). Throws
    // what opening the port throws, with nothing left built.
    TSessionLink(TOutArray& queue, TWindowBridge& window, const TLinkSettings& settings);
    // A started worker is stopped and waited for first; one never
    // started is left alone, so a cable session opened by hand is not ended
    // with "CABLE DISCONNECT".
    ~TSessionLink();
    TSessionLink(const TSessionLink&) = delete;
    TSessionLink& operator=(const TSessionLink&) = delete;

    // Starts the worker thread: the connection sequence, then its loop.
    void Start();
    // Asks a started worker to end and waits for it. A front end whose
    // window calls must be served meanwhile stops the worker itself and
    // waits in its own loop instead.
    void StopWorker();

    TController& Controller() { return *controller_; }
    TMainThread& Worker() { return *worker_; }
    TModemWorker& Modem() { return *modem_; }

  private:
    std::unique_ptr<TLogWriter> log_;
    std::unique_ptr<TComPortWorker> port_;
    std::unique_ptr<TModemWorker> modem_;
    std::unique_ptr<TController> controller_;
    std::unique_ptr<TMainThread> worker_;
};
