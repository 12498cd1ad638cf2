// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's boot loader, entered with "BL". Lines arrive with the leading '+' and CR LF
// removed; every answer ends in "OK\r\n" on success or is "ERROR\r\n".
//
//   BL                -> "OK\r\n" (already in the boot loader)
//   v                 -> "BootLdr v1.0\r\nOK\r\n"
//   BE                -> erases the flash: "OK\r\n" after eraseDelayMs (2000 by default)
//   WAAAA:DATA:CC     -> one block: AAAA four upper-case hex digits, DATA 2..256 upper-case hex
//                        digits (an even count), CC the XOR of the DATA bytes. Taken when the
//                        flash was erased, AAAA is the next block address (0000, 0008, 0010,
//                        ... : the image's line number less one) and CC holds; answered
//                        "AAAA\r\nOK\r\n". The block last taken may be sent again (its answer
//                        was lost) and is acknowledged again without being counted twice.
//                        A block shorter than 256 digits ends the image: no block follows it.
//                        Anything else is refused with "ERROR\r\n" (LastRefusal says why).
//   EEA1A2A3A4        -> eight upper-case hex digits, the XOR sums of the blocks in banks
//                        1..4 (block n goes to bank n mod 4 + 1). When at least one block was
//                        taken and the sums match: "OK\r\n" and the unit runs the new
//                        firmware (FlashedVersion set, the boot loader left).
// Anything else answers "ERROR\r\n". Entering again keeps the flash state, so a run broken
// off by a dropped call can go on from its next block without a new erase.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace t3sim {

struct BootReply {
    std::string text;
    int delayMs = 0;
};

class BootLoader {
  public:
    explicit BootLoader(std::string flashedVersion);

    void Enter() { active_ = true; }
    void Leave() { active_ = false; }
    bool Active() const { return active_; }

    BootReply Handle(const std::string& line);

    int BlocksAccepted() const { return static_cast<int>(blocks_.size()); }
    std::optional<std::string> FlashedVersion() const { return flashed_; }
    // What a later reconnect should report, e.g. restored from a state file.
    void SetFlashedVersion(std::optional<std::string> v) { flashed_ = std::move(v); }

    void SetEraseDelayMs(int ms) { eraseDelayMs_ = ms; }
    // The DATA text of every block taken since the last erase, in address order.
    const std::vector<std::string>& Blocks() const { return blocks_; }
    const std::array<uint8_t, 4>& BankSums() const { return banks_; }
    const std::string& LastRefusal() const { return lastRefusal_; }

  private:
    BootReply Block(const std::string& line);
    BootReply End(const std::string& line);
    BootReply Refuse(std::string why);

    std::string version_;
    std::optional<std::string> flashed_;
    bool active_ = false;
    bool erased_ = false;
    bool closed_ = false;  // a short block was the image's last
    int eraseDelayMs_ = 2000;
    std::vector<std::string> blocks_;
    std::array<uint8_t, 4> banks_{};
    std::string lastRefusal_;
};

}  // namespace t3sim
