// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The row texts of one history record.
#include "device/HistoryRow.h"

#include <charconv>
#include <exception>

#include "device/DevTarvik.h"
#include "device/HistoryRecord.h"
#include "device/TimeZone.h"
#include "device/ValueCodec.h"

namespace {

// km/h to one decimal: the unit keeps knots to a thousandth, and their
// conversion would show as "80.000844".
std::string SpeedText(double kmh) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, kmh, std::chars_format::fixed, 1);
    // A value too long for the buffer ends here as "0.0". Speeds from DecodeRecord stay below four
    // million km/h and fit easily.
    if (res.ec != std::errc())
        return "0.0";
    const std::string text(buf, res.ptr);
    // A small negative speed, such as -0.001852 from a raw value of -1, rounds to "-0.0" and is
    // shown without the sign.
    return text == "-0.0" ? "0.0" : text;
}

}  // namespace

const std::vector<std::string>& HistoryColumnTitles(int columns) {
    // Both lists are built once and live until the program ends, so the returned reference stays
    // valid. Their order must match the items HistoryRowItems pushes, which start at the second
    // title, as the RID is not among them.
    static const std::vector<std::string> wide = {"RID",
                                                  "Тип",
                                                  "Дата",
                                                  "Широта",
                                                  "Долгота",
                                                  "Скорость",
                                                  "Вх1",
                                                  "Вх2",
                                                  "Высота над уровнем моря (м)",
                                                  "Кол-во спутников",
                                                  "2/3 D fix",
                                                  "Уровень приема (dBHz)",
                                                  "КС",
                                                  "Запись"};
    static const std::vector<std::string> base = {"RID",      "Тип", "Дата", "Широта", "Долгота",
                                                  "Скорость", "Вх1", "Вх2",  "КС",     "Запись"};
    return columns == 14 ? wide : base;
}

std::string HistoryDateText(std::int64_t utcSeconds, std::time_t displayMoment) {
    // The shift to local time is already in the value, so gmtime_r merely splits it into fields;
    // localtime_r would apply a zone a second time.
    const std::time_t local = static_cast<std::time_t>(UtcToLocal(utcSeconds, displayMoment));
    std::tm parts{};
    if (gmtime_r(&local, &parts) == nullptr)
        return {};
    char buf[32];
    // A moment at exactly 00:00:00 local time is shown as the date alone.
    const bool midnight = parts.tm_hour == 0 && parts.tm_min == 0 && parts.tm_sec == 0;
    std::strftime(buf, sizeof buf, midnight ? "%d.%m.%Y" : "%d.%m.%Y %H:%M:%S", &parts);
    return buf;
}

std::vector<std::string> HistoryRowItems(const std::string& address, const std::string& record,
                                         const THistoryRowStyle& style, bool& blank) {
    // Any count other than 14 means the 10-column layout, the same choice HistoryColumnTitles
    // makes.
    const int columns = style.columns == 14 ? 14 : 10;
    auto blankRow = [&] {
        // With the record text added the row has one item fewer than there are columns, like a
        // decoded row: 8 blanks and the record make 9 for 10 columns.
        std::vector<std::string> items(static_cast<std::size_t>(columns - 2), " ");
        items.push_back(record);
        return items;
    };
    blank = false;
    THistoryRecord r;
    // An erased slot needs its own test, because 54 'F' digits decode successfully, with type 255
    // and no valid date.
    if (!DecodeRecord(record, r) || IsEmptyRecord(record)) {
        blank = true;
        return blankRow();
    }
    try {
        auto coordinate = [&](bool latitude, int sign, double magnitude) {
            return style.dms ? FormatCoordinate(latitude, sign, magnitude)
                             : CoordinateDecimalText(sign, magnitude);
        };
        // The address is hexadecimal text and takes part in the checksum test. If it does not
        // parse, -1 skips that test and the checksum column shows "НЕТ".
        int a = 0;
        if (!ParseHex(address, a))
            a = -1;
        std::vector<std::string> items;
        items.push_back(RecordTypeText(r.recordType));
        items.push_back(HistoryDateText(r.dateTime, style.displayMoment));
        items.push_back(coordinate(true, r.latitudeSign, r.latitude));
        items.push_back(coordinate(false, r.longitudeSign, r.longitude));
        items.push_back(SpeedText(r.speedKmh));
        items.push_back(r.input1On ? "ON" : "OFF");
        items.push_back(r.input2On ? "ON" : "OFF");
        // These four sit between the inputs and the checksum, where the wide titles have them.
        if (columns == 14) {
            items.push_back(r.altitude);
            items.push_back(r.satellites);
            items.push_back(r.fix);
            items.push_back(r.level);
        }
        items.push_back(a >= 0 && TDevTarvik::RecordChecksumOk(a, record) ? "ДА" : "НЕТ");
        items.push_back(record);
        return items;
    } catch (const std::exception&) {
        return blankRow();
    }
}
