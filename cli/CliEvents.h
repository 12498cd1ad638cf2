// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a command tells a program that runs it (a fleet run gives
// --events-fd): how its connection goes, which unit it reached, and what it
// does now with its count, one JSON document a line on a descriptor of
// their own, so that standard output and error stay as they are.

#include <mutex>
#include <string>

struct TUnitEvent;

class TCliEvents {
  public:
    virtual ~TCliEvents() = default;
    // A step of the connection, as the progress dialog shows it.
    virtual void Status(const std::string& text) = 0;
    // The session is up with this unit.
    virtual void Connected(const std::string& imei, const std::string& version) = 0;
    // What the command does now: `done` of `total` (pages, blocks, records),
    // -1 where there is no count; `secondsLeft` -1 when not known.
    virtual void Step(const std::string& text, long done = -1, long total = -1,
                      long secondsLeft = -1) = 0;
};

// The events on a file descriptor:
//   {"event":"status","text":"..."}
//   {"event":"connected","imei":"...","version":"..."}
//   {"event":"step","text":"...","done":N,"total":N,"left":S}
// Thread-safe (the drain thread and the command's own both tell). A
// descriptor that fails is given up quietly: the command goes on.
class TFdEvents : public TCliEvents {
  public:
    explicit TFdEvents(int fd) : fd_(fd) {}
    void Status(const std::string& text) override;
    void Connected(const std::string& imei, const std::string& version) override;
    void Step(const std::string& text, long done, long total, long secondsLeft) override;

  private:
    void Send(const std::string& line);
    std::mutex mutex_;
    int fd_;
};

// One line TFdEvents wrote, read back. False for a line that is none.
bool ParseCliEvent(const std::string& line, TUnitEvent& event);
