// The history page: 32 records a page from the unit's ring, paging back
// and forth around the end of the ring, the rows of the record list, and
// the erase command.
#include <ctime>
#include <exception>

#include "device/DevConstants.h"
#include "device/FirmwareGate.h"
#include "device/HistoryRecord.h"
#include "device/TimeZone.h"
#include "device/ValueCodec.h"
#include "session/Controller.h"
#include "session/Pages.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

namespace {

const char* const Page = t3target::PageHistory;
constexpr int PageSize = 32;
constexpr int LastSlot = DevConst::LastRecordIndex;
// Starting this far below an address in the ring reaches 32 records back
// across its end: (a + RingBack) mod 65504 = a - 32.
constexpr int RingBack = DevConst::RecordCount - PageSize;

// Splits "AAAA>record"; a line without the separator is all address.
void SplitLine(const std::string& line, std::string& address, std::string& record) {
    const auto sep = line.find(DevConst::ValueSeparator);
    address = line.substr(0, sep);
    record = sep == std::string::npos ? std::string() : line.substr(sep + 1);
}

int LineAddress(const std::string& line) {
    std::string address, record;
    SplitLine(line, address, record);
    int value = -1;
    if (!ParseHex(address, value))
        throw EConvertError("'" + address + "' is not a valid integer value");
    return value;
}

}  // namespace

const std::vector<std::string>& HistoryColumnTitles(int columns) {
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
    const std::time_t local = static_cast<std::time_t>(UtcToLocal(utcSeconds, displayMoment));
    std::tm parts{};
    if (gmtime_r(&local, &parts) == nullptr)
        return {};
    char buf[32];
    const bool midnight = parts.tm_hour == 0 && parts.tm_min == 0 && parts.tm_sec == 0;
    std::strftime(buf, sizeof buf, midnight ? "%d.%m.%Y" : "%d.%m.%Y %H:%M:%S", &parts);
    return buf;
}

int TController::HistoryColumnCount() const {
    return NewerThan(DevGate::HistoryWideList) ? 14 : 10;
}

void TController::PostHistoryRow(const std::string& address, const std::string& record) {
    const int columns = HistoryColumnCount();
    auto blankRow = [&] {
        std::vector<std::string> items(static_cast<std::size_t>(columns - 2), " ");
        items.push_back(record);
        return items;
    };
    auto dropFromCache = [&] {
        int a = 0;
        if (ParseHex(address, a))
            Device().DropCached(a);
    };

    std::vector<std::string> items;
    THistoryRecord r;
    if (!DecodeRecord(record, r) || IsEmptyRecord(record)) {
        // Read again next time: the slot may be written by then, or the
        // damage may have been on the line.
        items = blankRow();
        dropFromCache();
    } else {
        try {
            const bool dms = Values().Checked(Page, "cbFormat");
            auto coordinate = [&](bool latitude, int sign, double magnitude) {
                return dms ? FormatCoordinate(latitude, sign, magnitude)
                           : CoordinateDecimalText(sign, magnitude);
            };
            int a = 0;
            if (!ParseHex(address, a))
                a = -1;
            items.push_back(RecordTypeText(r.recordType));
            items.push_back(HistoryDateText(r.dateTime, std::time(nullptr)));
            items.push_back(coordinate(true, r.latitudeSign, r.latitude));
            items.push_back(coordinate(false, r.longitudeSign, r.longitude));
            items.push_back(ShortestDecimalText(r.speedKmh));
            items.push_back(r.input1On ? "ON" : "OFF");
            items.push_back(r.input2On ? "ON" : "OFF");
            if (columns == 14) {
                items.push_back(r.altitude);
                items.push_back(r.satellites);
                items.push_back(r.fix);
                items.push_back(r.level);
            }
            items.push_back(a >= 0 && TDevTarvik::RecordChecksumOk(a, record) ? "ДА" : "НЕТ");
            items.push_back(record);
        } catch (const std::exception&) {
            items = blankRow();
        }
    }
    output_.PutListRow(t3target::HistoryList, address, std::move(items));
}

void TController::PostHistoryRows(const std::vector<std::string>& lines) {
    if (!lines.empty()) {
        FirstShownRecord = LineAddress(lines.front());
        LastShownRecord = LineAddress(lines.back());
    }
    // Newest first: the list shows a page in the reverse of the reading order.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string address, record;
        SplitLine(*it, address, record);
        PostHistoryRow(address, record);
    }
}

namespace {

// Reads the last slot of the ring to learn whether the ring has come round.
// False when the read fails. An empty slot is dropped from the cache, so
// that it is asked again once the unit may have written it.
bool ProbeRingWrapped(TDevTarvik& dev, bool& wrapped) {
    std::vector<std::string> lines;
    if (!dev.GetRecords(LastSlot, 1, lines) || lines.empty())
        return false;
    std::string address, record;
    SplitLine(lines.back(), address, record);
    wrapped = !IsEmptyRecord(record);
    if (!wrapped)
        dev.DropCached(LastSlot);
    return true;
}

// Shows the 32 records before address a, across the end of the ring when it
// has come round. When it has not, the records from 0 up to a are shown if
// fromStart is set, else nothing. A failed read shows nothing and gives false.
bool ShowPageBefore(TController& c, int a, bool fromStart) {
    TDevTarvik& dev = c.Device();
    std::vector<std::string> lines;
    if (a >= PageSize) {
        if (!dev.GetRecords(a - PageSize, PageSize, lines))
            return false;
        c.PostHistoryRows(lines);
        return true;
    }
    bool wrapped = false;
    if (!ProbeRingWrapped(dev, wrapped))
        return false;
    if (!wrapped) {
        if (fromStart && a > 0) {
            if (!dev.GetRecords(0, a, lines))
                return false;
            c.PostHistoryRows(lines);
        }
    } else {
        if (!dev.GetRecords(a + RingBack, PageSize, lines))
            return false;
        c.PostHistoryRows(lines);
    }
    return true;
}

}  // namespace

bool TController::ReadHistoryPage() {
    int p = 0;
    if (!Device().ReadPoint(p))
        return false;
    const TPageSnapshot& v = Values();
    const std::string& start = v.Text(Page, "etRPoint");
    if (v.Visible(Page, "etRPoint") && start.size() == 4) {
        if (!ParseHex(start, p) || p < 0)
            throw EConvertError("'" + start + "' is not a valid integer value");
    }
    return ShowPageBefore(*this, p, true);
}

bool TController::HistoryPrevPage() {
    return FirstShownRecord < 0 || ShowPageBefore(*this, FirstShownRecord, true);
}

bool TController::HistoryNextPage() {
    if (LastShownRecord < 0)
        return true;
    // The end of the 32 records after the last shown; below 32 the page runs
    // over the end of the ring, which an unwrapped ring does not have.
    return ShowPageBefore(*this, (LastShownRecord + PageSize + 1) % DevConst::RecordCount, false);
}

bool TController::EraseHistory() {
    output_.PutClearList(t3target::HistoryList);
    // A successful erase also empties the device's record cache.
    if (!Device().EraseHistory())
        return false;
    FirstShownRecord = -1;
    LastShownRecord = -1;
    return true;
}
