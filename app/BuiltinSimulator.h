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

    // Starts it (again, when the link kind changed); the device to open.
    bool Start(bool modem, QString* devicePath, QString* error);
    // Starts a unit replayed from a saved session log instead (afresh every time, with
    // nothing kept): behind a modem when the log dialled or `modem` asks for one.
    bool StartReplay(const QString& logFile, bool modem, QString* devicePath, QString* error);
    void Stop();

  private:
    QString stateFile_;
    bool modem_ = false;
    bool replay_ = false;
    std::unique_ptr<t3sim::Simulator> sim_;
};
