// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BuiltinSimulator.h"

#include <ctime>

#include "sim/Simulator.h"

TBuiltinSimulator::TBuiltinSimulator(QString stateFile) : stateFile_(std::move(stateFile)) {}

// Defined here, where Simulator is a complete type: unique_ptr needs that to delete it, and the
// header only declares the class.
TBuiltinSimulator::~TBuiltinSimulator() {
    Stop();
}

void TBuiltinSimulator::Stop() {
    sim_.reset();
}

namespace {

// Gives a simulator that has started, or null with the reason in `error`, so sim_ never holds one
// that failed to start.
std::unique_ptr<t3sim::Simulator> Run(const t3sim::Options& options, QString* error) {
    auto sim = std::make_unique<t3sim::Simulator>(options);
    std::string why;
    if (!sim->Start(&why)) {
        if (error)
            *error = QString::fromStdString(why);
        return nullptr;
    }
    return sim;
}

}  // namespace

// An unchanged pair leaves a running unit alone; a changed one stops it, since Start would
// otherwise go on using it with the old values.
void TBuiltinSimulator::SetUnit(int build, QString typepan) {
    if (build == build_ && typepan == typepan_)
        return;
    build_ = build;
    typepan_ = std::move(typepan);
    Stop();
}

bool TBuiltinSimulator::Start(bool modem, QString* devicePath, QString* error) {
    // A running unit is reused only for the same link kind and when it isn't a replay; the caller
    // then gets the device path of the one already running.
    if (sim_ && (modem_ != modem || replay_))
        Stop();
    if (!sim_) {
        t3sim::Options options;
        options.modem = modem;
        if (build_ > 0)
            options.build = build_;
        options.typepan = typepan_.toStdString();
        options.history = 500;  // a track to page through
        options.statePath = stateFile_.toStdString();
        options.keepTranscript = false;
        options.dialDelayMs = 1500;
        // A receiver of today, so an almanac saved from it is fresh.
        options.gpsDate = static_cast<std::int64_t>(std::time(nullptr));
        sim_ = Run(options, error);
        if (!sim_)
            return false;
        // Recorded only after success: while sim_ is null Start doesn't look at these flags, so
        // values left from an earlier run don't matter.
        modem_ = modem;
        replay_ = false;
    }
    if (devicePath)
        *devicePath = QString::fromStdString(sim_->DevicePath());
    return true;
}

bool TBuiltinSimulator::StartReplay(const QString& logFile, bool modem, QString* devicePath,
                                    QString* error) {
    Stop();
    t3sim::Options options;
    options.modem = modem;
    options.replayPath = logFile.toStdString();
    options.keepTranscript = false;
    options.dialDelayMs = 1500;
    sim_ = Run(options, error);
    if (!sim_)
        return false;
    modem_ = modem;
    // Makes the next plain Start replace this replay, even with the same `modem`.
    replay_ = true;
    if (devicePath)
        *devicePath = QString::fromStdString(sim_->DevicePath());
    return true;
}
