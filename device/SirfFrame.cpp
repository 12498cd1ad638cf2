// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/SirfFrame.h"

#include <cstdio>

#include "link/HexDigit.h"

namespace {

// Finds, checks and builds SiRF frames held as hexadecimal text. TPairReader turns text into
// bytes, FrameAt uses it to cut one frame out by its length field, and the extractors search a
// receiver answer for frame heads and keep frames whose checksum holds. Saved lines take a
// stricter path through WholeLineFrame, which lets nothing but blanks surround the frame. The
// builders take data out of such lines or texts and wrap it with SirfFrame. Failure is reported by
// a false result, not by an exception.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads hex pairs one at a time from a text, each ended by a blank or the
// end of the text.
class TPairReader {
  public:
    // The reader keeps a reference, so the text must outlive it, and `pos` must not lie beyond the
    // end of the text.
    TPairReader(const std::string& text, std::size_t pos) : text_(text), pos_(pos) {}

    bool Next(std::uint8_t& byte) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
        // The position is at most the text size here, so the unsigned subtraction cannot wrap.
        if (text_.size() - pos_ < 2) {
            return false;
        }
        const int hi = HexDigitValue(text_[pos_]);
        const int lo = HexDigitValue(text_[pos_ + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        // A third character that is not blank means the pairs run together: "A0A2" fails instead
        // of being read as two bytes.
        if (pos_ + 2 < text_.size() && !IsBlank(text_[pos_ + 2])) {
            return false;
        }
        // The position stops right behind the two digits, before any blank, which lets Pos() mark
        // the exact end of a frame.
        pos_ += 2;
        byte = static_cast<std::uint8_t>(hi * 16 + lo);
        return true;
    }

    bool AtEnd() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
        return pos_ >= text_.size();
    }

    std::size_t Pos() const { return pos_; }

  private:
    const std::string& text_;
    std::size_t pos_;
};

std::string Hex2(int value) {
    char buf[4];
    // The mask keeps the result at two digits, as the search keys need: satellite 10 gives "0A".
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(value & 0xFF));
    return buf;
}

// One frame from `pos`; `end` is where the text after it starts.
bool FrameAt(const std::string& text, std::size_t pos, std::string& frameText,
             std::vector<std::uint8_t>& payload, std::size_t& end) {
    // Both results are emptied first, so a failed call leaves no earlier frame in them; `end` is
    // set on success alone.
    frameText.clear();
    payload.clear();
    if (pos >= text.size()) {
        return false;
    }
    TPairReader reader(text, pos);
    std::uint8_t head[4];
    for (auto& b : head) {
        if (!reader.Next(b)) {
            return false;
        }
    }
    if (head[0] != 0xA0 || head[1] != 0xA2) {
        return false;
    }
    // High byte first: 00 1E gives 30 payload bytes.
    const std::size_t len = static_cast<std::size_t>(head[2]) << 8 | head[3];
    std::vector<std::uint8_t> bytes(head, head + 4);
    // The eight extra bytes are four of head, two of checksum and two end bytes.
    bytes.reserve(len + 8);
    // Payload, checksum and end bytes.
    for (std::size_t i = 0; i < len + 4; ++i) {
        std::uint8_t b;
        if (!reader.Next(b)) {
            return false;
        }
        bytes.push_back(b);
    }
    // A wrong length field puts other bytes in these places, so this also catches a damaged length
    // that still found enough pairs.
    if (bytes[bytes.size() - 2] != 0xB0 || bytes.back() != 0xB3) {
        return false;
    }
    payload.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(len));
    // The text is rebuilt from the bytes, so it comes out in upper case with single spaces however
    // the input was written.
    frameText = HexPairs(bytes);
    end = reader.Pos();
    return true;
}

// A frame that must start the line (after blanks) and end it, with the
// checksum its payload gives: a file line is loaded as it stands, so a
// damaged one must not pass under a checksum made afresh.
bool WholeLineFrame(const std::string& line, std::vector<std::uint8_t>& payload) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) {
        ++start;
    }
    std::string frame;
    std::size_t end;
    // A blank line leaves `start` at the text size, which FrameAt refuses; `end` has no value
    // until this call succeeds.
    if (!FrameAt(line, start, frame, payload, end)) {
        return false;
    }
    // Trailing text after the frame would otherwise be taken for data.
    TPairReader rest(line, end);
    return rest.AtEnd() && SirfFrameChecksumOk(frame);
}

// The frame of satellite `s` under `head` in a receiver answer.
bool FindSatelliteFrame(const std::string& answer, const char* head, int s, std::string& frame) {
    // The key is matched as plain text, so the answer must use upper case and single spaces.
    // Satellite 10 under the almanac head is looked for as "A0 A2 00 1E 0E 0A".
    const std::string key = std::string(head) + " " + Hex2(s);
    std::vector<std::uint8_t> payload;
    // The search goes on one character after a rejected match, so a damaged copy does not hide a
    // good one later in the answer.
    for (std::size_t pos = answer.find(key); pos != std::string::npos;
         pos = answer.find(key, pos + 1)) {
        // A frame damaged on the line is not the satellite's data.
        if (SirfFrameAt(answer, pos, frame, payload) && SirfFrameChecksumOk(frame)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseHexPairs(const std::string& text, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    TPairReader reader(text, 0);
    // AtEnd skips blanks first, so trailing blanks end the loop instead of failing in Next. An
    // empty text succeeds with no bytes.
    while (!reader.AtEnd()) {
        std::uint8_t b;
        if (!reader.Next(b)) {
            bytes.clear();
            return false;
        }
        bytes.push_back(b);
    }
    return true;
}

std::string HexPairs(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::uint16_t SirfChecksum(const std::vector<std::uint8_t>& payload) {
    unsigned sum = 0;
    for (std::uint8_t b : payload) {
        // Masking at each step gives the same result as one mod 32768 at the end, and the sum
        // cannot overflow on a long payload.
        sum = (sum + b) & 0x7FFFu;
    }
    return static_cast<std::uint16_t>(sum);
}

bool SirfFrameChecksumOk(const std::string& frameText) {
    std::vector<std::uint8_t> bytes;
    // Eight bytes make a frame with an empty payload, the shortest there is; below that the fixed
    // positions read next might not exist.
    if (!ParseHexPairs(frameText, bytes) || bytes.size() < 8) {
        return false;
    }
    const std::size_t len = static_cast<std::size_t>(bytes[2]) << 8 | bytes[3];
    if (bytes.size() != len + 8) {
        return false;
    }
    const std::vector<std::uint8_t> payload(bytes.begin() + 4,
                                            bytes.begin() + 4 + static_cast<std::ptrdiff_t>(len));
    // The stored value is compared with all 16 bits, so one with the top bit set never matches.
    // The start and end bytes are not looked at here; FrameAt does that.
    const unsigned stored = static_cast<unsigned>(bytes[4 + len]) << 8 | bytes[5 + len];
    return SirfChecksum(payload) == stored;
}

std::string SirfFrame(const std::vector<std::uint8_t>& payload) {
    const std::uint16_t sum = SirfChecksum(payload);
    const std::size_t len = payload.size();
    // The length field has two bytes, so a payload must stay within 65535 bytes. The 897 bytes of
    // a Set Almanac payload give 03 81.
    std::vector<std::uint8_t> frame = {0xA0, 0xA2, static_cast<std::uint8_t>(len >> 8),
                                       static_cast<std::uint8_t>(len & 0xFF)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    frame.push_back(0xB0);
    frame.push_back(0xB3);
    return HexPairs(frame);
}

bool SirfFrameAt(const std::string& text, std::size_t pos, std::string& frameText,
                 std::vector<std::uint8_t>& payload) {
    std::size_t end;
    return FrameAt(text, pos, frameText, payload, end);
}

bool ParseClockStatus(const std::string& answer, std::string& timeText, std::string& driftText) {
    timeText.clear();
    driftText.clear();
    std::vector<std::uint8_t> payload;
    std::string frame;
    for (std::size_t pos = answer.find(sirf::kClockHead); pos != std::string::npos;
         pos = answer.find(sirf::kClockHead, pos + 1)) {
        // The order matters: the payload is filled by the first call, and its size must cover
        // index 11, the last drift byte, before the ranges below are taken.
        if (SirfFrameAt(answer, pos, frame, payload) && payload.size() >= 12 &&
            SirfFrameChecksumOk(frame)) {
            // ID, week (2), time of week (4), satellites (1), drift (4), ...
            timeText = HexPairs({payload.begin() + 1, payload.begin() + 7});
            driftText = HexPairs({payload.begin() + 8, payload.begin() + 12});
            return true;
        }
    }
    return false;
}

std::string ClockFileLine(const std::string& timeText) {
    // "WW WW TT TT TT TT" becomes "TT TT TT TT WW WW".
    if (timeText.size() != 17) {
        // Six pairs with five spaces make 17 characters; a text of another length, the empty one
        // included, is returned unchanged.
        return timeText;
    }
    return timeText.substr(6) + " " + timeText.substr(0, 5);
}

bool ExtractAlmanacLines(const std::string& answer, std::vector<std::string>& lines) {
    bool complete = true;
    for (int s = 1; s <= sirf::kSatellites; ++s) {
        std::string frame;
        if (FindSatelliteFrame(answer, sirf::kAlmanacHead, s, frame)) {
            // Lines are added to what the caller's list already holds, so it should be empty if a
            // line's place is to tell its satellite.
            lines.push_back(frame);
        } else {
            complete = false;
        }
    }
    return complete;
}

bool ExtractEphemerisLines(const std::string& answer, std::vector<std::string>& lines) {
    bool ok = true;
    for (int s = 1; s <= sirf::kSatellites; ++s) {
        const std::string key = std::string(sirf::kEphemerisHead) + " " + Hex2(s);
        // A head that is absent is no error, while a head that is present without one good frame
        // turns the result false.
        if (answer.find(key) == std::string::npos) {
            continue;  // no ephemeris for this satellite
        }
        std::string frame;
        if (FindSatelliteFrame(answer, sirf::kEphemerisHead, s, frame)) {
            lines.push_back(frame);
        } else {
            ok = false;
        }
    }
    return ok;
}

bool AlmanacLineData(const std::string& line, int satellite, std::vector<std::uint8_t>& data) {
    data.clear();
    std::vector<std::uint8_t> payload;
    // The size is tested before the payload is indexed. Comparing the satellite number catches
    // lines that are whole but in the wrong order.
    if (!WholeLineFrame(line, payload) || payload.size() != sirf::kAlmanacPayload ||
        payload[0] != 0x0E || payload[1] != satellite) {
        return false;
    }
    data.assign(payload.begin() + 2, payload.end());
    return true;
}

bool EphemerisLineData(const std::string& line, std::vector<std::uint8_t>& data) {
    data.clear();
    std::vector<std::uint8_t> payload;
    if (!WholeLineFrame(line, payload) || payload.size() != sirf::kEphemerisPayload ||
        payload[0] != 0x0F) {
        return false;
    }
    // Skipping the first two of 92 payload bytes leaves 90. The satellite byte at index 1 is not
    // checked against anything here.
    data.assign(payload.begin() + 2, payload.end());
    return true;
}

bool BuildSetAlmanac(const std::vector<std::string>& almanacLines, std::string& frame) {
    frame.clear();
    if (almanacLines.size() != static_cast<std::size_t>(sirf::kSatellites)) {
        return false;
    }
    std::vector<std::uint8_t> payload = {0x82};
    for (int s = 1; s <= sirf::kSatellites; ++s) {
        std::vector<std::uint8_t> data;
        // Line s - 1 must belong to satellite s. One bad line ends the build while `frame` is
        // still empty, so no partial almanac gets out.
        if (!AlmanacLineData(almanacLines[static_cast<std::size_t>(s - 1)], s, data)) {
            return false;
        }
        payload.insert(payload.end(), data.begin(), data.end());
    }
    frame = SirfFrame(payload);
    return true;
}

bool BuildSetEphemeris(const std::string& ephemerisLine, std::string& frame) {
    frame.clear();
    std::vector<std::uint8_t> data;
    if (!EphemerisLineData(ephemerisLine, data)) {
        return false;
    }
    // The message ID and 90 data bytes make a payload of 91, so the frame's length field reads 00
    // 5B.
    std::vector<std::uint8_t> payload = {0x95};
    payload.insert(payload.end(), data.begin(), data.end());
    frame = SirfFrame(payload);
    return true;
}

bool BuildInitDataSource(const std::string& drift, const std::string& tow, const std::string& week,
                         std::string& frame) {
    frame.clear();
    std::vector<std::uint8_t> d, t, w;
    // Exact sizes matter because the fields are joined without separators: one byte too few would
    // shift all that follow.
    if (!ParseHexPairs(drift, d) || !ParseHexPairs(tow, t) || !ParseHexPairs(week, w) ||
        d.size() != 4 || t.size() != 4 || w.size() != 2) {
        return false;
    }
    // Message ID, then a fixed position X, Y, Z (earth-centred, metres): the
    // receiver only needs a rough start, the drift and the time matter.
    std::vector<std::uint8_t> payload = {0x80, 0x00, 0x2A, 0x1E, 0x65, 0x00, 0x18,
                                         0xBD, 0xCB, 0x00, 0x53, 0xE4, 0xE4};
    // The order is drift, time of week, week. With the 13 bytes above and the two below, the
    // payload comes to 25 bytes.
    payload.insert(payload.end(), d.begin(), d.end());
    payload.insert(payload.end(), t.begin(), t.end());
    payload.insert(payload.end(), w.begin(), w.end());
    payload.push_back(0x0C);
    payload.push_back(0x03);
    frame = SirfFrame(payload);
    return true;
}
