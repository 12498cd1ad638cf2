// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HistoryRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A record body of 26 bytes with its checksum byte for `address`.
std::string WithChecksum(int address, const std::string& body) {
    // The two address bytes seed the sum, so the same body needs a different checksum in another
    // slot.
    unsigned sum = static_cast<unsigned>((address >> 8) + (address & 0xFF));
    // Two digits make one byte. std::stoul throws on a pair such as "XC", so bodies with damaged
    // digits cannot be passed through here.
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        sum += static_cast<unsigned>(std::stoul(body.substr(i, 2), nullptr, 16));
    }
    char buf[4];
    // Address bytes, body and checksum add up to 0 modulo 256. The outer mask matters when the sum
    // is already a multiple of 256: 0x100 then becomes 00 instead of three digits.
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return body + buf;
}

// The fields of one record as hex digits, preset to a valid record so that a test changes just
// what it is about. A replacement must keep the width of its field, because the decoder finds
// fields by position.
struct TFields {
    // Degrees and minutes times 100000: 0x210D2FD4 is 554512340, so 5545.1234, meaning 55 degrees
    // 45.1234 minutes.
    std::string lat = "210D2FD4";
    std::string lon = "164635A0";  // 3737.0
    std::string date = "024C56";   // 150614
    std::string time = "0399B7";   // 235959
    // Thousandths of a knot: 0x2710 is 10000, so 10 knots, or 18.52 km/h.
    std::string speed = "00002710";
    // Signed tenths: FFF6 is -10, which decodes to "-1".
    std::string alt = "FFF6";
    std::string sats = "08";
    std::string fix = "03";
    std::string level = "2A";
    std::string spare = "00";
    // The two inputs have opposite polarity: input 1 is on while bit 0 is clear, input 2 is on
    // while bit 1 is set. 00 therefore means on and off.
    std::string inputs = "00";
    std::string type = "01";
    std::string Body() const {
        // This order is the record layout: 52 digits, with speed starting at digit 28, altitude at
        // 36, satellites at 40 and type at 50. The tests that damage a record by offset depend on
        // it.
        return lat + lon + date + time + speed + alt + sats + fix + level + spare + inputs + type;
    }
};

constexpr std::int64_t k20140615_235959 = 1402876799;

TEST(DecodeRecord, DecodesEveryFieldOfAWrittenRecord) {
    const std::string rec = WithChecksum(0x00E0, TFields{}.Body());
    ASSERT_EQ(rec.size(), 54u);
    THistoryRecord r;
    // The year argument settles the century of the two-digit year, which keeps the result
    // independent of the day the test runs.
    ASSERT_TRUE(DecodeRecord(rec, r, 2025));
    EXPECT_DOUBLE_EQ(r.latitude, 5545.1234);
    EXPECT_EQ(r.latitudeSign, 1);
    EXPECT_DOUBLE_EQ(r.longitude, 3737.0);
    EXPECT_EQ(r.longitudeSign, 1);
    EXPECT_TRUE(r.dateTimeValid);
    EXPECT_EQ(r.dateTime, k20140615_235959);
    EXPECT_NEAR(r.speedKmh, 18.52, 1e-9);
    EXPECT_EQ(ShortestDecimalText(r.speedKmh), "18.52");
    EXPECT_EQ(r.altitude, "-1");
    EXPECT_EQ(r.satellites, "8");
    EXPECT_EQ(r.fix, "3D fix");
    EXPECT_EQ(r.level, "42");
    EXPECT_TRUE(r.input1On);
    EXPECT_FALSE(r.input2On);
    EXPECT_EQ(r.recordType, 1);
    EXPECT_FALSE(IsEmptyRecord(rec));
}

TEST(DecodeRecord, HemispheresInputsFixAndType) {
    struct Case {
        const char* name;
        TFields f;
        int latSign, lonSign;
        bool in1, in2;
        const char* fix;
        int type;
        const char* typeText;
    };
    auto with = [](auto change) {
        TFields f;
        change(f);
        return f;
    };
    // Coordinates are sign and magnitude, not two's complement: A10D2FD4 is 210D2FD4 with the top
    // bit set, so the sign flips and the magnitude stays 5545.1234.
    const Case cases[] = {
        {"south", with([](TFields& f) { f.lat = "A10D2FD4"; }), -1, 1, true, false, "3D fix", 1,
         "По времени"},
        {"west", with([](TFields& f) { f.lon = "964635A0"; }), 1, -1, true, false, "3D fix", 1,
         "По времени"},
        {"inputs 03", with([](TFields& f) { f.inputs = "03"; }), 1, 1, false, true, "3D fix", 1,
         "По времени"},
        {"inputs 02", with([](TFields& f) { f.inputs = "02"; }), 1, 1, true, true, "3D fix", 1,
         "По времени"},
        {"no fix", with([](TFields& f) {
             f.fix = "01";
             f.type = "02";
         }),
         1, 1, true, false, "not available", 2, "По смещению"},
        {"2D", with([](TFields& f) {
             f.fix = "02";
             f.type = "03";
         }),
         1, 1, true, false, "2D fix", 3, "По событию"},
        {"fix 0", with([](TFields& f) {
             // A fix code without a text gives an empty string, while a record type without a name
             // falls back to its decimal number: hex 10 becomes "16".
             f.fix = "00";
             f.type = "10";
         }),
         1, 1, true, false, "", 16, "16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        THistoryRecord r;
        // DecodeRecord is given no address, so any slot number will do for the checksum.
        ASSERT_TRUE(DecodeRecord(WithChecksum(0, c.f.Body()), r, 2025));
        EXPECT_EQ(r.latitudeSign, c.latSign);
        EXPECT_EQ(r.longitudeSign, c.lonSign);
        EXPECT_DOUBLE_EQ(r.latitude, 5545.1234);
        EXPECT_DOUBLE_EQ(r.longitude, 3737.0);
        EXPECT_EQ(r.input1On, c.in1);
        EXPECT_EQ(r.input2On, c.in2);
        EXPECT_EQ(r.fix, c.fix);
        EXPECT_EQ(r.recordType, c.type);
        EXPECT_EQ(RecordTypeText(r.recordType), c.typeText);
    }
}

TEST(DecodeRecord, SignedSpeedAndAltitude) {
    TFields f;
    // Speed and altitude are two's complement, unlike the coordinates.
    f.speed = "FFFFFC18";  // -1000: -1 knot
    f.alt = "7FFF";
    THistoryRecord r;
    ASSERT_TRUE(DecodeRecord(WithChecksum(0, f.Body()), r, 2025));
    EXPECT_NEAR(r.speedKmh, -1.852, 1e-12);
    EXPECT_EQ(r.altitude, "3276.7");
    f.alt = "8000";
    ASSERT_TRUE(DecodeRecord(WithChecksum(0, f.Body()), r, 2025));
    EXPECT_EQ(r.altitude, "-3276.8");
}

// With 2025 as the current year the window is 1975 to 2074, so 75 is the oldest year accepted and
// 74 the newest.
TEST(DecodeRecord, TwoDigitYearFallsInTheHundredYearsFromFiftyBefore) {
    struct Case {
        const char* date;  // DDMMYY in decimal
        int currentYear;
        std::int64_t utc;
    };
    const Case cases[] = {
        {"010175", 2025, 157766400},   // 1975-01-01
        {"311274", 2025, 3313440000},  // 2074-12-31
        {"150614", 2025, 1402790400},  // 2014-06-15
        {"150614", 2070, 1402790400},  // window 2020-2119 would give 2114
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " in " + std::to_string(c.currentYear));
        char hex[8];
        // The decimal number DDMMYY is stored in binary: "150614" is read as 150614 and written as
        // 024C56. A leading zero of the day is lost in the number without harm.
        std::snprintf(hex, sizeof hex, "%06lX", std::stoul(c.date));
        TFields f;
        f.date = hex;
        f.time = "000000";
        THistoryRecord r;
        ASSERT_TRUE(DecodeRecord(WithChecksum(0, f.Body()), r, c.currentYear));
        ASSERT_TRUE(r.dateTimeValid);
        if (c.currentYear == 2070) {
            // From 2014 to 2114 there are 24 leap days: 25 years divisible by four, less 2100.
            EXPECT_EQ(r.dateTime, 1402790400 + 100LL * 365 * 86400 + 24 * 86400);  // 2114
        } else {
            EXPECT_EQ(r.dateTime, c.utc);
        }
    }
}

// A bad position also voids the date and time, even when those digits are good. The call still
// succeeds, so callers have to look at dateTimeValid.
TEST(DecodeRecord, BadPositionDateOrTimeGivesDateTimeZeroAndDecodesTheRest) {
    auto with = [](auto change) {
        TFields f;
        change(f);
        return f.Body();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"31 February", with([](TFields& f) { f.date = "04BBC6"; })},       // 310214
        {"29 February 2014", with([](TFields& f) { f.date = "046DA6"; })},  // 290214
        {"month 14", with([](TFields& f) { f.date = "020156"; })},          // 131414
        {"day 0", with([](TFields& f) { f.date = "000266"; })},             // 000614
        {"hour 24", with([](TFields& f) { f.time = "03A980"; })},           // 240000
        {"seven digits", with([](TFields& f) { f.date = "FFFFFF"; })},
        {"date not hex", with([](TFields& f) { f.date = "02XC56"; })},
        {"latitude not hex", with([](TFields& f) { f.lat = "21 D2FD4"; })},
        {"longitude not hex", with([](TFields& f) { f.lon = "1646-5A0"; })},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        THistoryRecord r;
        // A fixed 00 stands in the checksum place, since decoding does not verify it.
        ASSERT_TRUE(DecodeRecord(body + "00", r, 2025));
        EXPECT_FALSE(r.dateTimeValid);
        EXPECT_EQ(r.dateTime, DateTimeZero);
        EXPECT_NEAR(r.speedKmh, 18.52, 1e-9);
        EXPECT_EQ(r.altitude, "-1");
        EXPECT_EQ(r.recordType, 1);
    }
    // 29 February of a leap year is a date.
    THistoryRecord r;
    ASSERT_TRUE(
        DecodeRecord(with([](TFields& f) { f.date = "046DA8"; }) + "00", r, 2025));  // 290216
    EXPECT_TRUE(r.dateTimeValid);
}

TEST(DecodeRecord, FailsOnShortOrUnconvertibleFields) {
    const std::string good = WithChecksum(0, TFields{}.Body());
    THistoryRecord r;
    // The checksum digits are not needed to decode; one digit less than the
    // type field is.
    EXPECT_TRUE(DecodeRecord(good.substr(0, 52), r, 2025));
    // In contrast to position and date, a bad digit in these fields fails the whole record.
    // Blanks, a minus sign and "0x" are included because the C number parsers would accept them;
    // here each character must be a hex digit.
    const std::pair<const char*, std::string> bad[] = {
        {"empty", ""},
        {"51 digits", good.substr(0, 51)},
        {"28 digits", good.substr(0, 28)},
        {"speed not hex", good.substr(0, 30) + "G" + good.substr(31)},
        {"altitude not hex", good.substr(0, 36) + "-1" + good.substr(38)},
        {"satellites not hex", good.substr(0, 40) + "  " + good.substr(42)},
        {"type not hex", good.substr(0, 50) + "0x" + good.substr(52)},
    };
    for (const auto& [name, rec] : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DecodeRecord(rec, r, 2025));
    }
}

TEST(DecodeRecord, LowerCaseDigitsDecodeLikeUpperCase) {
    std::string lower = WithChecksum(0, TFields{}.Body());
    for (auto& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The sign bit has to be found in a lower-case digit too. The checksum no longer matches after
    // this, which decoding ignores.
    lower.replace(0, 8, "a10d2fd4");
    THistoryRecord r;
    ASSERT_TRUE(DecodeRecord(lower, r, 2025));
    EXPECT_EQ(r.latitudeSign, -1);
    EXPECT_DOUBLE_EQ(r.latitude, 5545.1234);
    EXPECT_EQ(r.dateTime, k20140615_235959);
}

// The match is exact in length and case, so lower-case f does not count as empty although record
// digits decode in either case.
TEST(HistoryRecord, EmptySlotIsFiftyFourF) {
    EXPECT_TRUE(IsEmptyRecord(std::string(54, 'F')));
    EXPECT_FALSE(IsEmptyRecord(std::string(53, 'F')));
    EXPECT_FALSE(IsEmptyRecord(std::string(54, 'f')));
    EXPECT_FALSE(IsEmptyRecord(std::string(52, 'F') + "FE"));
}

TEST(FormatCoordinate, DegreesMinutesSecondsAndHemisphere) {
    struct Case {
        bool isLatitude;
        int sign;
        double magnitude;
        const char* text;
    };
    // The last two integer digits are minutes: 5545.1234 is 55 degrees and 45.1234 minutes, and
    // 0.1234 * 60 gives 7.404 seconds, shown as 07.40. In the final row 59.9994 seconds round to
    // 60.00, which must carry through minutes 59 to 10 degrees.
    const Case cases[] = {
        {true, 1, 5545.1234, "55\u00B045'07.40\"N"}, {true, -1, 5545.1234, "55\u00B045'07.40\"S"},
        {false, 1, 3737.0, "37\u00B037'00.00\"E"},   {false, -1, 3737.0, "37\u00B037'00.00\"W"},
        {false, 1, 13000.5, "130\u00B000'30.00\"E"}, {true, 1, 0.0, "0\u00B000'00.00\"N"},
        {true, 1, 959.99999, "10\u00B000'00.00\"N"},  // rounding carries into the degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatCoordinate(c.isLatitude, c.sign, c.magnitude), c.text);
    }
}

TEST(FormatCoordinate, DecimalFormIsTheSignedNmeaNumber) {
    EXPECT_EQ(CoordinateDecimalText(1, 5545.1234), "5545.1234");
    EXPECT_EQ(CoordinateDecimalText(-1, 5545.1234), "-5545.1234");
    // Zero loses its sign, so no "-0" appears.
    EXPECT_EQ(CoordinateDecimalText(-1, 0.0), "0");
    EXPECT_EQ(CoordinateDecimalText(1, 3737.0), "3737");
    // The largest magnitude the 31 bits below the sign can hold; all ten digits must survive.
    EXPECT_EQ(CoordinateDecimalText(1, 0x7FFFFFFF / 100000.0), "21474.83647");
    // A fix a few hundred-thousandths of a minute off the equator or the
    // prime meridian is still written out in digits, never as 1e-05.
    TFields f;
    f.lat = "00000001";
    f.lon = "80000009";
    THistoryRecord r;
    ASSERT_TRUE(DecodeRecord(WithChecksum(0, f.Body()), r, 2025));
    EXPECT_EQ(CoordinateDecimalText(r.latitudeSign, r.latitude), "0.00001");
    EXPECT_EQ(CoordinateDecimalText(r.longitudeSign, r.longitude), "-0.00009");
    EXPECT_EQ(ShortestDecimalText(0.0001234), "0.0001234");
    EXPECT_EQ(ShortestDecimalText(10 * 1.852),
              "18.52");  // 15 significant digits hide the binary tail
}

}  // namespace
