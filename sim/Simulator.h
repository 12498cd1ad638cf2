// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in for the unit (and the GSM modem in front of it) on a pseudo-terminal.
//
//   t3sim::Options options;            // as the t3sim command line sets them
//   options.modem = true;
//   t3sim::Simulator sim(options);
//   sim.Start();                       // opens the pty and serves it on a thread of its own
//   open(sim.DevicePath().c_str(), ...);
//   sim.AddFault("drop@after:3");      // faults count from the moment they are set
//   sim.Param("object");               // what the program wrote
//   sim.Stop();                        // also done by the destructor
//
// Every accessor may be called from any thread while the simulator runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/Options.h"
#include "sim/Transcript.h"

namespace t3sim {

class Unit;

struct ModemStatus {
    bool present = false;   // --modem
    bool offHook = false;   // dialling or a call is up
    bool dataMode = false;  // the call is up and bytes go to the unit
    bool echo = true;
    std::string lastNumber;            // the number of the last ATD
    std::string bearer;                // the AT+CBST setting, "7,0,1" once the program chose it
    int calls = 0;                     // ATD commands taken
    std::vector<std::string> numbers;  // the number of every ATD, in order
    int registrationQueries = 0;
};

class Simulator {
  public:
    explicit Simulator(Options options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Called with the device path when the pty opens, and again with the new path after a
    // "close" fault made the stand-in open a fresh one. Set it before Start. It runs under
    // the simulator's lock, so it must not call the simulator back.
    void OnDevicePath(std::function<void(const std::string&)> callback);

    bool Start(std::string* error = nullptr);
    void Stop();
    std::string DevicePath() const;

    // Faults (grammar in Fault.h); after:N and block:N count from this call.
    bool AddFault(const std::string& fault, std::string* error = nullptr);
    void ClearFaults();
    void DropCall();   // the modem loses the call now: NO CARRIER
    void CloseLine();  // the stand-in closes its end now and opens a fresh pty

    // The unit's parameter store, in the unit's own encoding ("v" gives the version).
    std::optional<std::string> Param(const std::string& name) const;
    bool SetParam(const std::string& name, const std::string& value, std::string* error = nullptr);
    std::map<std::string, std::string> Params() const;
    bool CableSession() const;
    int PgpsCount() const;

    ModemStatus Modem() const;

    // Every line received (unit and modem command lines, CR LF removed), in order.
    std::vector<std::string> Lines() const;
    long Exchanges() const;   // lines the stand-in answered or deliberately did not
    int Connections() const;  // how often a program opened the device
    std::vector<TranscriptEntry> TranscriptEntries() const;
    void ClearTranscript();

    // What the components recorded.
    std::vector<std::vector<uint8_t>> GpsFrames() const;
    int GpsChecksumErrors() const;
    int BootBlocksAccepted() const;
    std::optional<std::string> FlashedVersion() const;

    // Runs `f` on the unit under the simulator's lock, for whatever the accessors do not
    // cover (for example appending history records while a program reads).
    void WithUnit(const std::function<void(Unit&)>& f);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace t3sim
