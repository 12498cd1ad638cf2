// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/HexImage.h"

#include <cstdio>

#include "link/HexDigit.h"

namespace {

// Turns Intel HEX text into one unbroken run of bytes from address 0, or a refusal that says where
// and why. ReadHexImage trims each line, has Decode check and unpack it, then places its data
// bytes by address while noting which line gave each one. Those line numbers expose overlaps
// during reading, and a start above 0 or a gap once the end record has been reached. The first
// fault ends the work, and the image then carries no bytes.
enum : int {
    kData = 0,
    kEndOfFile = 1,
    kSegmentAddress = 2,
    kStartSegment = 3,
    kLinearAddress = 4,
    kStartLinear = 5,
};

std::string TrimEnd(std::string s) {
    // Also drops the CR that getline leaves on CRLF files. Without the cast, bytes above 7F could
    // be negative where char is signed and would be trimmed too.
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.pop_back();
    return s;
}

// The record's bytes (count, address, type, data, checksum), or the fault
// that makes it no record.
THexFault Decode(const std::string& line, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // The shortest record is ':' and five bytes in hex pairs, 11 characters. This also makes
    // bytes[0] below valid.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0)
        return THexFault::NotARecord;
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
        const int hi = HexDigitValue(line[i]);
        const int lo = HexDigitValue(line[i + 1]);
        if (hi < 0 || lo < 0)
            return THexFault::NotARecord;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        sum += bytes.back();
    }
    // The count covers only the data; the other five bytes are count, two of address, type and
    // checksum. Once this holds, the caller can read data[0] to data[count - 1] without a further
    // check.
    if (static_cast<std::size_t>(bytes[0]) + 5 != bytes.size())
        return THexFault::NotARecord;
    // The checksum byte brings the sum of the whole record to a multiple of 256: 00 00 00 01 FF
    // adds up to 100 hex.
    return (sum & 0xFF) == 0 ? THexFault::None : THexFault::BadChecksum;
}

}  // namespace

std::string HexAddressText(unsigned address) {
    char buf[16];
    std::snprintf(buf, sizeof buf, address > 0xFFFF ? "%05X" : "%04X", address);
    return buf;
}

THexImage ReadHexImage(std::istream& in) {
    THexImage image;
    THexRefusal& refusal = image.Refusal;
    // Sets the fault through the reference into image, then returns a copy of image. Address,
    // OtherLine and the like must therefore be filled in before the call.
    auto refuse = [&](THexFault fault, int line) {
        refusal.Fault = fault;
        refusal.Line = line;
        return image;
    };

    // The line that gave each byte, 0 for none: tells overlaps and gaps
    // whatever order the records come in. Grown as far as the data reach.
    std::vector<int> owner;
    std::vector<std::uint8_t> value;
    unsigned base = 0;
    // Segment addresses (02) wrap a record within its 64 KB segment; linear
    // ones (04, and none at all) run on, as srec_cat writes them.
    bool segmented = false;
    unsigned end = 0;  // one past the highest byte given
    int lineNumber = 0;
    int endLine = 0;
    std::vector<std::uint8_t> record;

    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = TrimEnd(raw);
        if (line.empty())
            continue;
        const THexFault fault = Decode(line, record);
        if (fault != THexFault::None)
            return refuse(fault, lineNumber);
        const unsigned count = record[0];
        const unsigned offset = static_cast<unsigned>(record[1]) << 8 | record[2];
        const int type = record[3];
        const std::uint8_t* data = record.data() + 4;

        switch (type) {
            case kEndOfFile:
                endLine = lineNumber;
                break;
            case kSegmentAddress:
            case kLinearAddress:
                if (count != 2)
                    return refuse(THexFault::NotARecord, lineNumber);
                segmented = type == kSegmentAddress;
                // A segment value of 1000 hex and a linear value of 0001 both give base 10000 hex.
                base = (static_cast<unsigned>(data[0]) << 8 | data[1]) * (segmented ? 16u : 65536u);
                break;
            case kStartSegment:
            case kStartLinear:
                break;
            case kData: {
                for (unsigned i = 0; i < count; ++i) {
                    // With offset FFFF, the second byte lands at base + 0 in a segment, but at
                    // base + 10000 hex in linear mode.
                    const unsigned at =
                        segmented ? base + ((offset + i) & 0xFFFFu) : base + offset + i;
                    // Must precede the resize, or a high linear address would make both vectors
                    // grow to reach it.
                    if (at >= HexImageLimit)
                        return refuse(THexFault::PastAddressLimit, lineNumber);
                    if (at >= owner.size()) {
                        owner.resize(at + 1, 0);
                        value.resize(at + 1, 0);
                    }
                    if (owner[at] != 0) {
                        refusal.Address = at;
                        refusal.OtherLine = owner[at];
                        return refuse(THexFault::Overlap, lineNumber);
                    }
                    owner[at] = lineNumber;
                    value[at] = data[i];
                    if (at + 1 > end)
                        end = at + 1;
                }
                break;
            }
            default:
                refusal.RecordType = type;
                return refuse(THexFault::UnknownType, lineNumber);
        }
        // The break inside the switch leaves only the switch; this one ends the reading.
        if (endLine != 0)
            break;
    }
    // Tested before the missing end record, since a read error also stops getline early and would
    // otherwise be reported as NoEndRecord.
    if (in.bad())
        return refuse(THexFault::Unreadable, 0);
    if (endLine == 0)
        return refuse(THexFault::NoEndRecord, lineNumber);
    // Data records with a count of 0 leave end at 0 as well.
    if (end == 0)
        return refuse(THexFault::NoData, endLine);

    unsigned first = 0;
    // Needs no bound: end is above 0, so some byte has an owner.
    while (owner[first] == 0)
        ++first;
    if (first != 0) {
        refusal.Address = first;
        return refuse(THexFault::NotFromZero, owner[first]);
    }
    for (unsigned a = 0; a < end; ++a) {
        if (owner[a] != 0)
            continue;
        unsigned next = a;
        // Stops at end - 1 at the latest, as that byte always has an owner. Data at 0 to F and 20
        // to 2F give the gap 10 to 1F and the line that supplied 20.
        while (owner[next] == 0)
            ++next;
        refusal.Address = a;
        refusal.AddressEnd = next - 1;
        return refuse(THexFault::Gap, owner[next]);
    }
    image.Bytes.assign(value.begin(), value.begin() + end);
    return image;
}
