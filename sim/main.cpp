// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3sim: the stand-in for a Tarvik-3 unit and its GSM modem on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <string>

#include "sim/Options.h"
#include "sim/Simulator.h"

int main(int argc, char** argv) {
    t3sim::Options options;
    bool help = false;
    bool version = false;
    std::string error;
    if (!t3sim::ParseCommandLine(argc, argv, options, help, error, &version)) {
        // One line and where to read on, not the whole help.
        std::fprintf(stderr, "t3sim: %s\nTry 't3sim --help'.\n", error.c_str());
        return 2;
    }
    if (help || version) {
        if (help)
            std::fputs(t3sim::HelpText().c_str(), stdout);
        else
            std::fputs("t3sim " T3_VERSION "\n", stdout);
        // A full disk or a closed pipe is not a success.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    // Wait for the signals on this thread; the simulator's thread must not take them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    options.keepTranscript = false;  // only --transcript writes it; a long run must not grow
    t3sim::Simulator sim(options);
    sim.OnDevicePath([](const std::string& path) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    });
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sim.Stop();
    return 0;
}
