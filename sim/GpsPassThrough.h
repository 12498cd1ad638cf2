// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's GPS receiver, reached after "GPSACCESS_ON": a receiver that speaks NMEA until
// "$PSRF100,0,9600,8,0,0*0D" puts it into SiRF binary, answers the binary polls, takes the
// almanac / ephemeris / initialisation frames, and goes back to NMEA on Switch To NMEA.
//
// Byte stream seen by Feed (everything the program sends while the pass-through is on):
//  - SiRF frames: A0 A2, length (2 bytes, high first, 1..1023), payload (message ID first),
//    checksum (2 bytes, high first) = sum of payload bytes mod 32768, B0 B3.
//    A frame whose checksum does not hold is dropped and counted (ChecksumErrors); a frame
//    with an impossible length or without B0 B3 is dropped and counted (FramingErrors).
//  - text lines (ended by CR or LF): the $PSRF100 sentence, with its NMEA checksum checked
//    (protocol 0 at 9600 8N1 selects SiRF binary, protocol 1 NMEA; answered "OK\r\n" as the
//    unit does; a bad checksum or another line rate is ignored and counted in BadSentences).
//    Other text is ignored, as a receiver ignores input it does not understand.
//  - "GPSACCESS_OFF" is recognised anywhere in the stream, in either protocol and even in
//    the middle of a frame (the program sends it after Switch To NMEA, but also when the
//    receiver was left in binary). Whatever frame was half received is abandoned; the line
//    is taken up to its LF, then "OK\r\n" is sent and the pass-through ends. Bytes after
//    that LF in the same chunk belong to the unit again: TakeLeftover() hands them over.
//
// In binary mode (only then; a receiver in NMEA ignores binary frames, counted in
// IgnoredFrames):
//   90 Poll Clock Status -> 07 Clock Status Data (20 bytes: ID, extended week 2, time of
//                           week 4 in 1/100 s, satellites 1, clock drift 4 (Hz), clock bias 4
//                           (ns), estimated GPS time 4 (ms))
//   92 Poll Almanac      -> one 0E Almanac Data (30 bytes: ID, satellite, 28 data bytes) per
//                           satellite that has an almanac, satellite 1 first
//   93 Poll Ephemeris    -> one 0F Ephemeris Data (92 bytes: ID, satellite, 90 data bytes) per
//                           satellite that has ephemeris (byte 2 of the poll: 0 = all)
//   82 Set Almanac, 95 Set Ephemeris, 80 Initialize Data Source -> stored (the receiver then
//                           answers polls with the loaded data / clock) and acknowledged with
//                           0B Command Acknowledgment; wrong lengths are recorded but not used
//   81 Switch To NMEA    -> back to NMEA
//   any other ID         -> 0C Command NAcknowledgment
// ReceivedFrames() keeps the payloads (message ID first, without start, length, checksum and
// end bytes) of every 80, 81, 82 and 95 frame with a good checksum taken in binary mode.
//
// Tick sends unrelated traffic while the pass-through is on (every `period`, off with
// `periodic = false`): NMEA sentences (GGA, GSA, RMC, VTG in turn) in NMEA mode, CPU
// Throughput (09) frames and every tenth a Measured Navigation Data (02) frame in binary.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace t3sim {

struct GpsOptions {
    uint32_t almanacSatellites = 0xFFFFFFFFu;  // bit s-1 set: satellite s has an almanac
    uint32_t ephemerisSatellites = 0;          // set from the seed by the constructor
    uint16_t week = 2295;                      // extended GPS week
    uint32_t timeOfWeek = 25920000;            // 1/100 s (Wednesday 00:00)
    uint32_t clockDrift = 94315;               // Hz
    int32_t clockBias = 126000;                // ns
    uint8_t satellites = 8;
    bool periodic = true;
    std::chrono::milliseconds period{100};
};

class GpsPassThrough {
  public:
    explicit GpsPassThrough(uint32_t seed = 1);

    GpsOptions& Options() { return options_; }
    const GpsOptions& Options() const { return options_; }

    void Begin();
    bool Active() const { return active_; }
    bool BinaryMode() const { return binary_; }

    void Feed(const uint8_t* data, size_t n, std::string& out);
    void Tick(std::chrono::steady_clock::time_point now, std::string& out);
    std::string TakeLeftover();

    const std::vector<std::vector<uint8_t>>& ReceivedFrames() const { return received_; }
    int ChecksumErrors() const { return checksumErrors_; }
    int FramingErrors() const { return framingErrors_; }
    int IgnoredFrames() const { return ignoredFrames_; }
    int BadSentences() const { return badSentences_; }

    // The receiver's stored data of satellite s (1..32), as sent in its data frames.
    const std::array<uint8_t, 28>& Almanac(int s) const {
        return almanac_[static_cast<size_t>(s - 1)];
    }
    const std::array<uint8_t, 90>& Ephemeris(int s) const {
        return ephemeris_[static_cast<size_t>(s - 1)];
    }

    // The receiver at the date `utc` (seconds since 1970, taken as GPS time without leap
    // seconds): its clock answers that week and time of week, and its ephemeris is current
    // then; its almanac was made for `almanacUtc`. The date fields of the data are laid out
    // as README-components.md tells.
    void SetDate(int64_t utc, int64_t almanacUtc);
    // The SV health byte of satellite s's almanac; 0 is healthy.
    void SetHealth(int s, uint8_t health);
    // Satellite s's data as its Almanac or Ephemeris Data frame carries it.
    void SetAlmanac(int s, const std::array<uint8_t, 28>& data);
    void SetEphemeris(int s, const std::array<uint8_t, 90>& data);

    // One framed SiRF message around `payload` (message ID first).
    static std::string Frame(const std::vector<uint8_t>& payload);

  private:
    enum class State { Idle, Start2, Len1, Len2, Payload, Check1, Check2, End1, End2 };

    void TakeByte(uint8_t b, std::string& out);
    void Parse(uint8_t b, std::string& out);
    void TakeLine(const std::string& line, std::string& out);
    void TakeFrame(const std::vector<uint8_t>& payload, std::string& out);
    void Ack(uint8_t id, bool ok, std::string& out);

    GpsOptions options_;
    std::array<std::array<uint8_t, 28>, 32> almanac_{};
    std::array<std::array<uint8_t, 90>, 32> ephemeris_{};

    bool active_ = false;
    bool binary_ = false;
    bool offPending_ = false;
    std::string window_;  // the last bytes seen, to spot GPSACCESS_OFF anywhere
    std::string text_;
    std::string leftover_;
    State state_ = State::Idle;
    size_t length_ = 0;
    unsigned check_ = 0;
    std::vector<uint8_t> payload_;

    std::optional<std::chrono::steady_clock::time_point> lastTick_;
    unsigned tickCount_ = 0;

    std::vector<std::vector<uint8_t>> received_;
    int checksumErrors_ = 0;
    int framingErrors_ = 0;
    int ignoredFrames_ = 0;
    int badSentences_ = 0;
};

}  // namespace t3sim
