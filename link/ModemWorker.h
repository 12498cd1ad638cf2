// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

#include "link/LogWriter.h"

class TComPortWorker;

// A line failure reported by the modem engine; only the message matters.
class TModemException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The one way the rest of the program talks over the serial line: the
// send-and-wait primitive for text lines and hex frames, and the AT commands
// of a GSM circuit-switched data call built on it.
class TModemWorker {
  public:
    // Given the text of an answer up to and including the expected word,
    // tells whether it is the late reply to an earlier command rather than
    // the reply to the one just sent.
    using TLateReply = std::function<bool(const std::string& reply)>;

    TModemWorker(TComPortWorker* port, bool ownsPort, TLogWriter* log, std::string phoneNumber,
                 bool waitRegistration);
    ~TModemWorker();
    TModemWorker(const TModemWorker&) = delete;
    TModemWorker& operator=(const TModemWorker&) = delete;

    // Sends text + CR LF and collects the raw answer until it contains
    // `expected` (case-insensitive; empty = until CR LF) or the time-out ends.
    // A reply that `isLate` names is dropped from the answer (and logged on
    // a line of its own) and the wait goes on for the command's own reply.
    // With `silenceMs` above 0 an attempt also ends, failed, once that long
    // has passed without a byte (a long answer that has stopped coming).
    // When the line fails, `answer` still holds what the attempt received.
    bool SendCommand(const std::string& text, std::string& answer, const std::string& expected,
                     int attempts, int timeoutMs, bool logLines, const TLateReply& isLate = {},
                     int silenceMs = 0);
    // Sends hex pairs ("A0 A2 00 18") and collects the answer as hex pairs.
    // An empty `expected` collects for the whole time-out and then succeeds.
    bool SendHexCommand(const std::string& hexText, std::string& answer,
                        const std::string& expected, int attempts, int timeoutMs);
    // Whether the last SendCommand or SendHexCommand failed with every one
    // of its attempts run out of time: neither the expected word nor an
    // error answer came, and no abort cut it short. What a unit that has
    // stopped answering leaves behind.
    bool LastTimedOut() const { return lastTimedOut_; }
    // Whether an error answer came during the last SendCommand or
    // SendHexCommand (also when the third one in a row threw).
    bool LastRefused() const { return lastRefused_; }

    bool ResetModem();     // ATZ
    bool CheckModem();     // AT
    bool SetDataBearer();  // AT+CBST=7,0,1
    bool IsRegistered();   // AT+CREG?
    bool Dial();           // ATD <number>
    bool HangUp();         // ATH
    bool EscapeOnline();   // +++
    void PulseRTS();
    void DropRTS();

    void Abort() { aborted_.store(true); }
    void ClearAbort() { aborted_.store(false); }
    bool Aborted() const { return aborted_.load(); }

    const std::string& PhoneNumber() const { return phoneNumber_; }
    bool WaitRegistration() const { return waitRegistration_; }
    int ErrorCount() const { return errorCount_; }
    // The last SendCommand or SendHexCommand failed without a single byte
    // received in any of its attempts: the far end said nothing at all.
    bool LastExchangeSilent() const { return lastSilent_; }
    TComPortWorker* PortWorker() const { return port_; }

  private:
    // One send-and-wait of a text line or a hex frame, with its attempts.
    bool Exchange(const std::string& line, bool hex, std::string& answer,
                  const std::string& expected, int attempts, int timeoutMs, bool logLines,
                  const TLateReply& isLate, int silenceMs);
    // `timedOut` tells a wait that failed by running out of time (or of
    // `silenceMs` without a byte); `received` is set once a byte has come.
    bool WaitAnswer(std::string& answer, int timeoutMs, const std::string& expected, bool hex,
                    const std::string& echo, bool logLines, const TLateReply& isLate, int silenceMs,
                    bool& timedOut, bool& received);
    // Whether `answer` holds `expected` in a reply that is not late; late
    // replies in front of it are taken off. Unsure: it ends in "OK" on a line
    // that may yet turn out to be a value holding "OK".
    enum class TReplyState { None, Unsure, Complete };
    TReplyState HoldsOwnReply(std::string& answer, const std::string& expected,
                              const std::string& echo, bool logLines, const TLateReply& isLate);
    void DrainInput();
    void CheckLineFailure(const std::string& text);
    // An error answer: "error" outside the values and the echo of `echo`.
    bool CheckError(const std::string& text, const std::string& echo);
    void Log(const std::string& text);
    bool SleepUnlessAborted(int ms);

    TComPortWorker* port_;
    bool ownsPort_;
    TLogWriter* log_;
    std::string phoneNumber_;
    bool waitRegistration_;
    int errorCount_ = 0;
    bool lastTimedOut_ = false;
    bool lastRefused_ = false;
    bool lastSilent_ = false;
    std::atomic<bool> aborted_{false};
};
