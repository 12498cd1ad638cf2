// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's history memory: a ring of 65504 records of 27 bytes in flash.
//
// Commands (the text after the leading '+', CR LF removed):
//   point          -> "point>PPPP\r\nOK\r\n"   PPPP = write pointer, the slot the next record
//                     goes to; the newest record is at PPPP-1 (at FFDF when PPPP is 0000 and
//                     the ring has come round). Always four upper-case hex digits.
//   nspoint        -> "nspoint>NNNN\r\nOK\r\n" NNNN = first record the unit has not yet sent
//                     to its server (equal to the write pointer when everything went out).
//   nspointNNNN    -> sets it; exactly four upper-case hex digits, at most FFDF;
//                     answers like the query with the new value. Anything else: ERROR.
//   readAAAABBBB   -> one line "XXXX>54 hex digits\r\n" per slot AAAA..BBBB, then "OK\r\n";
//                     AAAA and BBBB four upper-case hex digits.
//                     AAAA <= BBBB <= FFDF; a range over the end of the ring is two reads.
//   erase          -> every slot back to 54 'F', both pointers 0; "OK\r\n".
// Malformed forms of these commands answer "ERROR\r\n".
//
// Record bytes: 0-3 latitude (bit 31 = south, ddmm.mmmmm x 100000), 4-7 longitude (bit 31 =
// west, dddmm.mmmmm x 100000), 8-10 date DDMMYY and 11-13 time HHMMSS (UTC, as the integer
// whose decimal form reads so), 14-17 speed (knots x 1000, signed), 18-19 altitude (0.1 m,
// signed), 20 satellites, 21 fix (1 none, 2 2D, 3 3D), 22 reception level dBHz, 23 HDOP x 10
// in this stand-in, 24 inputs (bit 0 clear = input 1 on, bit 1 set = input 2 on), 25 record
// type (1 time, 2 displacement, 3 event), 26 checksum: the two address bytes plus all 27
// record bytes sum to 0 modulo 256.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace t3sim {

class HistoryRing {
  public:
    static constexpr int kRecords = 65504;
    static constexpr int kRecordBytes = 27;

    // `seed` gives the track of a ring written by WriteNext alone, without a Fill.
    explicit HistoryRing(uint32_t seed = 1);
    ~HistoryRing();
    HistoryRing(const HistoryRing&) = delete;
    HistoryRing& operator=(const HistoryRing&) = delete;

    // Writes a plausible track. Without `wrapped`, `count` records go to slots 0..count-1
    // (more than the ring holds simply wraps). With `wrapped`, the ring has been filled once
    // and then `count` more records were written, so every slot holds a record and the write
    // pointer stands at count mod 65504. The same seed gives the same track.
    void Fill(int count, bool wrapped, uint32_t seed);

    std::optional<std::string> Handle(const std::string& line);

    // A text form of the whole ring (pointers and written slots) for a state file.
    std::string Save() const;
    // Takes a text written by Save; on any fault the ring is left as it was and false returned.
    bool Load(const std::string& text);

    std::string RecordHex(int address) const;
    bool SlotEmpty(int address) const;

    int WritePointer() const { return point_; }
    int NotSentPointer() const { return nspoint_; }
    // Writes one record's 26 data bytes at the write pointer (checksum added) and advances it,
    // as the unit does while it runs. Used by the tests and by whoever drives the stand-in.
    void Append(const uint8_t (&data)[kRecordBytes - 1]);
    // Writes the next record of the track at the write pointer, as the running unit does
    // every so often: the track of Fill goes on (after Load, from the newest record loaded).
    void WriteNext();

  private:
    struct Track;

    void Erase();
    void Store(int address, const uint8_t* data26);
    std::string ReadRange(const std::string& args) const;

    std::vector<uint8_t> flash_;
    int point_ = 0;
    int nspoint_ = 0;
    uint32_t seed_ = 1;
    std::unique_ptr<Track> track_;
};

}  // namespace t3sim
