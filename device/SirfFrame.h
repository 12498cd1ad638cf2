// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// SiRF binary frames as the serial link carries them: each byte as two
// upper-case hexadecimal digits, bytes separated by single spaces.
// Frame: A0 A2, payload length (2 bytes, high first), payload (message ID
// first), checksum (sum of the payload bytes mod 32768, high first), B0 B3.

namespace sirf {

inline constexpr const char* kPollClock = "A0 A2 00 02 90 00 00 90 B0 B3";
inline constexpr const char* kPollAlmanac = "A0 A2 00 02 92 00 00 92 B0 B3";
inline constexpr const char* kPollEphemeris = "A0 A2 00 03 93 00 00 00 93 B0 B3";
inline constexpr const char* kSwitchToNmea =
    "A0 A2 00 18 81 02 01 01 00 01 05 01 05 01 01 01 01 01 00 01 00 01 00 01 00 01 25 80 01 3F "
    "B0 B3";

// Frame heads of the receiver's answers, as text.
inline constexpr const char* kClockHead = "A0 A2 00 14 07";      // Clock Status Data
inline constexpr const char* kAlmanacHead = "A0 A2 00 1E 0E";    // Almanac Data
inline constexpr const char* kEphemerisHead = "A0 A2 00 5C 0F";  // Ephemeris Data

inline constexpr int kSatellites = 32;
inline constexpr int kAlmanacPayload = 0x1E;    // ID, satellite, 28 data bytes
inline constexpr int kEphemerisPayload = 0x5C;  // ID, satellite, 90 data bytes
inline constexpr int kAlmanacData = 28;
inline constexpr int kEphemerisData = 90;

}  // namespace sirf

// "A0 A2 ..." to bytes. Pairs are separated by one or more blanks; leading
// and trailing blanks are ignored. False on anything else.
bool ParseHexPairs(const std::string& text, std::vector<std::uint8_t>& bytes);
// Bytes to "A0 A2 ..." (upper case, single spaces, no trailing blank).
std::string HexPairs(const std::vector<std::uint8_t>& bytes);

// Sum of the bytes mod 32768.
std::uint16_t SirfChecksum(const std::vector<std::uint8_t>& payload);
// True when a whole frame's text ("A0 A2 ... B0 B3") carries the checksum
// of its payload.
bool SirfFrameChecksumOk(const std::string& frameText);
// The whole frame around a payload, as text.
std::string SirfFrame(const std::vector<std::uint8_t>& payload);

// One frame at `pos` of a received hex text: checks the start bytes, reads
// the length, and gives the frame text through its "B0 B3" (which must sit
// where the length puts it) and its payload. The checksum is not examined.
bool SirfFrameAt(const std::string& text, std::size_t pos, std::string& frameText,
                 std::vector<std::uint8_t>& payload);

// Clock Status Data: `timeText` is the extended week (2 bytes) and time of
// week (4 bytes) as six pairs, `driftText` the clock drift as four pairs.
bool ParseClockStatus(const std::string& answer, std::string& timeText, std::string& driftText);
// The file's first line: time of week, then week ("TT TT TT TT WW WW").
std::string ClockFileLine(const std::string& timeText);

// Almanac Data frames of satellites 1 to 32, appended in satellite order;
// a frame whose checksum is wrong counts as missing (as it does for the
// ephemeris and the clock). False when any satellite is missing; the others
// are still appended.
bool ExtractAlmanacLines(const std::string& answer, std::vector<std::string>& lines);
// Ephemeris Data frames in satellite order; satellites without one are
// skipped. False when a frame that starts is cut short.
bool ExtractEphemerisLines(const std::string& answer, std::vector<std::string>& lines);

// The 28 data bytes of satellite `satellite`'s Almanac Data line. The line
// must be one whole frame with a right checksum, as must an Ephemeris line.
bool AlmanacLineData(const std::string& line, int satellite, std::vector<std::uint8_t>& data);
// The satellite number and 90 data bytes of an Ephemeris Data line.
bool EphemerisLineData(const std::string& line, std::vector<std::uint8_t>& data);

// Set Almanac from the 32 almanac lines in satellite order; false (and no
// frame) when any line is damaged or out of place.
bool BuildSetAlmanac(const std::vector<std::string>& almanacLines, std::string& frame);
// Set Ephemeris from one Ephemeris Data line.
bool BuildSetEphemeris(const std::string& ephemerisLine, std::string& frame);
// Initialize Data Source with drift (4 pairs), time of week (4 pairs) and
// week (2 pairs).
bool BuildInitDataSource(const std::string& drift, const std::string& tow, const std::string& week,
                         std::string& frame);
