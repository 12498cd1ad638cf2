// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "link/LogWriter.h"
#include "link/XComDrv.h"

// The byte-level services the modem engine needs from one serial port: open
// and close, slow sending of text or hex-written bytes, draining whatever has
// arrived, RTS control, and the log. Line settings: 19200 (or 115200) 8N1,
// no flow control.
class TComPortWorker {
  public:
    TComPortWorker(const std::string& deviceName, bool ownsPort, TLogWriter* log, bool highSpeed);
    ~TComPortWorker();
    TComPortWorker(const TComPortWorker&) = delete;
    TComPortWorker& operator=(const TComPortWorker&) = delete;

    void ClosePort();
    void ReopenPort();

    // Drains what the driver holds now, as UTF-8 text (bytes 0 and 255 dropped).
    void ReadText(std::string& text);
    // Drains what the driver holds now, as "41 00 FF " (upper-case pairs, blank after each).
    void ReadHex(std::string& text);
    // Returns once bytes have arrived or `ms` have passed, whichever is first.
    void WaitForData(int ms);
    // Sends the UTF-8 text as Windows-1251 bytes, one byte every 2 ms.
    void SendText(const std::string& text);
    // Sends the bytes written as pairs with one separator each ("A0 A2 00"),
    // one byte every 2 ms. A pair that is not hex throws std::invalid_argument.
    void SendHex(const std::string& text);
    void SetRTS();
    void ClrRTS();
    void Log(const std::string& text);

    TXComm* Port() const { return port_; }

  private:
    // Everything the driver holds now; does not wait for more.
    std::string Drain();
    void SendPaced(const std::string& bytes);
    void SetRtsLevel(bool up);

    TXComm* port_;
    bool ownsPort_;
    TLogWriter* log_;
};
