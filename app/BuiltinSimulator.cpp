#include "app/BuiltinSimulator.h"

#include "sim/Simulator.h"

TBuiltinSimulator::TBuiltinSimulator(QString stateFile) : stateFile_(std::move(stateFile)) {}

TBuiltinSimulator::~TBuiltinSimulator() {
    Stop();
}

void TBuiltinSimulator::Stop() {
    sim_.reset();
}

void TBuiltinSimulator::SetUnit(int build, QString typepan) {
    if (build == build_ && typepan == typepan_)
        return;
    build_ = build;
    typepan_ = std::move(typepan);
    Stop();
}

bool TBuiltinSimulator::Start(bool modem, QString* devicePath, QString* error) {
    if (sim_ && modem_ != modem)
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
        auto sim = std::make_unique<t3sim::Simulator>(options);
        std::string why;
        if (!sim->Start(&why)) {
            if (error)
                *error = QString::fromStdString(why);
            return false;
        }
        sim_ = std::move(sim);
        modem_ = modem;
    }
    if (devicePath)
        *devicePath = QString::fromStdString(sim_->DevicePath());
    return true;
}
