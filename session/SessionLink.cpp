// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SessionLink.h"

#include "link/ComPortWorker.h"
#include "link/ModemWorker.h"
#include "session/LogMemoWriter.h"
#include "session/OutArray.h"

// Settles where exchanges are logged, then stacks the port worker, modem engine, controller and
// worker thread, each built on the one before it. An unlogged link hands null down, a writer named
// in the settings is used but not owned, and otherwise one writing to the queue is made and kept
// in log_. Destruction stops the thread before it frees the stack.
TSessionLink::TSessionLink(TOutArray& queue, TWindowBridge& window, const TLinkSettings& settings) {
    TLogWriter* log = settings.unlogged ? nullptr : settings.log;
    if (!log && !settings.unlogged) {
        log_ = std::make_unique<TLogMemoWriter>(queue);
        log = log_.get();
    }
    port_ = std::make_unique<TComPortWorker>(settings.device, true, log, false);
    if (settings.open)
        port_->ReopenPort();
    modem_ = std::make_unique<TModemWorker>(port_.get(), false, log, settings.phone,
                                            settings.waitRegistration);
    controller_ = std::make_unique<TController>(*modem_, queue, window, settings.timing);
    worker_ = std::make_unique<TMainThread>(*controller_, window);
}

TSessionLink::~TSessionLink() {
    StopWorker();
    // log_ goes last because the port and modem workers hold its raw pointer.
    worker_.reset();
    controller_.reset();
    modem_.reset();
    port_.reset();
    log_.reset();
}

void TSessionLink::Start() {
    worker_->Start();
}

void TSessionLink::StopWorker() {
    if (!worker_->Started())
        return;
    worker_->Stop();
    worker_->WaitFor();
}
