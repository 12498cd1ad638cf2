// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

namespace t3sim {
class Simulator;
}

// The simulated unit the port list offers as "Симулятор Tarvik-3": the stand-in
// runs in the program on a pseudo-terminal, so the program can be tried and
// taught without a unit. It keeps what is written to it across connections
// and runs (its memory file lives in the data folder). With a phone number it
// plays a GSM modem in front of the unit.
class TBuiltinSimulator {
  public:
    explicit TBuiltinSimulator(QString stateFile);
    ~TBuiltinSimulator();

    // The unit it plays: its firmware build (0: the stand-in's default) and
    // its "typepan" answer (empty: one that fits the build). An older
    // Tarvik-3P (build 81, typepan 010000) is offered the built-in image,
    // so the update can be tried. Takes effect at the next Start.
    void SetUnit(int build, QString typepan);

    // Starts it (again, when the link kind changed); the device to open.
    bool Start(bool modem, QString* devicePath, QString* error);
    // Starts a unit replayed from a saved session log instead (afresh every time, with
    // nothing kept): behind a modem when the log dialled or `modem` asks for one.
    bool StartReplay(const QString& logFile, bool modem, QString* devicePath, QString* error);
    void Stop();

  private:
    QString stateFile_;
    int build_ = 0;
    QString typepan_;
    bool modem_ = false;
    bool replay_ = false;
    std::unique_ptr<t3sim::Simulator> sim_;
};
