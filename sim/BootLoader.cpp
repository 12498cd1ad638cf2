// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/BootLoader.h"

#include <utility>

namespace t3sim {

namespace {

constexpr size_t kMaxBlockDigits = 256;  // eight lines of sixteen bytes

// Upper case only: that is all the program ever sends, so anything else is its fault.
int Digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads exactly n digits from at; a string that ends too soon or holds another character gives
// nullopt, not a partial value. "0018" gives 24.
std::optional<unsigned> Hex(const std::string& s, size_t at, size_t n) {
    if (at + n > s.size())
        return std::nullopt;
    unsigned v = 0;
    for (size_t i = at; i < at + n; ++i) {
        const int d = Digit(s[i]);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return v;
}

}  // namespace

BootLoader::BootLoader(std::string flashedVersion) : version_(std::move(flashedVersion)) {}

// Each check in Block and End refuses before any state changes, so the sender can correct the line
// and go on. The reason stays readable after later successes, until the next refusal.
BootReply BootLoader::Refuse(std::string why) {
    lastRefusal_ = std::move(why);
    return {"ERROR\r\n", 0};
}

BootReply BootLoader::Handle(const std::string& line) {
    if (line == "v")
        return {"BootLdr v1.0\r\nOK\r\n", 0};
    if (line == "BL")
        return {"OK\r\n", 0};
    if (line == "BE") {
        // These are reset together because the next address is derived from the number of blocks
        // held, and the bank sums must cover the same blocks.
        erased_ = true;
        closed_ = false;
        blocks_.clear();
        banks_ = {};
        return {"OK\r\n", eraseDelayMs_};
    }
    if (!line.empty() && line[0] == 'W')
        return Block(line);
    if (line.rfind("EE", 0) == 0)
        return End(line);
    return Refuse("unknown command");
}

BootReply BootLoader::Block(const std::string& line) {
    // W AAAA : DATA : CC
    const size_t second = line.find(':', 6);
    if (line.size() < 10 || line[5] != ':' || second == std::string::npos ||
        second + 3 != line.size())
        return Refuse("malformed block");
    const auto address = Hex(line, 1, 4);
    const std::string data = line.substr(6, second - 6);
    const auto check = Hex(line, second + 1, 2);
    if (!address || !check)
        return Refuse("malformed block");
    if (data.empty() || data.size() % 2 != 0 || data.size() > kMaxBlockDigits)
        return Refuse("block length");
    // For DATA "0A0F" the sum is 0A xor 0F, so CC must be "05".
    unsigned x = 0;
    for (size_t i = 0; i < data.size(); i += 2) {
        const auto b = Hex(data, i, 2);
        if (!b)
            return Refuse("malformed block");
        x ^= *b;
    }
    if (x != *check)
        return Refuse("block checksum");
    if (!erased_)
        return Refuse("flash not erased");

    // With three blocks held, next is 0x18: address 0018 is new and 0010 is a resend of the third.
    const unsigned next = static_cast<unsigned>(blocks_.size()) * 8;
    const std::string ack = line.substr(1, 4) + "\r\nOK\r\n";
    // Tested before closed_, so the short last block can be repeated too. Returning here also
    // keeps its sum from being XORed in twice, which would cancel it out of its bank.
    if (!blocks_.empty() && *address == next - 8) {
        if (blocks_.back() != data)
            return Refuse("block differs from the one written there");
        return {ack, 0};  // the answer was lost and the same block came again
    }
    if (*address != next)
        return Refuse("block address out of order");
    if (closed_)
        return Refuse("block after the image's last");

    blocks_.push_back(data);
    // x folds the whole block into one byte, so a bank holds the XOR of all bytes of its blocks.
    // The fifth block has index 4 and returns to bank 0.
    banks_[(blocks_.size() - 1) % 4] ^= static_cast<uint8_t>(x);
    closed_ = data.size() < kMaxBlockDigits;
    return {ack, 0};
}

BootReply BootLoader::End(const std::string& line) {
    if (line.size() != 10)
        return Refuse("malformed end");
    for (size_t k = 0; k < 4; ++k) {
        const auto sum = Hex(line, 2 + 2 * k, 2);
        if (!sum)
            return Refuse("malformed end");
        if (*sum != banks_[k])
            return Refuse("bank sum " + std::to_string(k + 1));
    }
    // Right after an erase all sums are zero, so "EE00000000" passes the loop and is stopped here.
    if (!erased_ || blocks_.empty())
        return Refuse("nothing written");
    // Further blocks now need a new BE, and a repeated EE is refused. The blocks and sums stay
    // readable until that erase.
    erased_ = false;
    active_ = false;
    flashed_ = version_;
    return {"OK\r\n", 300};
}

}  // namespace t3sim
