// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-terminal the stand-in serves: it keeps the master end; the program opens the
// slave end (the "device path") as if it were a serial port, as often as it likes.
#pragma once

#include <string>

namespace t3sim {

class Pty {
  public:
    Pty() = default;
    ~Pty() { Close(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Creates a new pair; the master is non-blocking, the slave is left in raw 8N1 mode so
    // that a client which does not set the line up itself still gets bytes unchanged.
    bool Open(std::string& error);
    void Close();
    bool IsOpen() const { return master_ >= 0; }
    int Master() const { return master_; }
    const std::string& SlavePath() const { return slave_; }

    // Whether some program holds the slave end open. With no holder the master reports
    // POLLHUP continuously, so the caller asks this instead of waiting on the master.
    bool PeerPresent() const;
    // Throws away what was written towards the slave and not yet read, so the next
    // connection does not start with a stale answer.
    void FlushPeerInput() const;
    // Bytes written towards the slave that the program has not read yet (0 when that
    // cannot be told).
    int PeerUnread() const;

  private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace t3sim
