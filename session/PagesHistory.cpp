// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history page: 32 records a page from the unit's ring, paging back
// and forth around the end of the ring, the rows of the record list, and
// the erase command.
#include <ctime>

#include "device/DevConstants.h"
#include "device/FirmwareGate.h"
#include "device/HistoryRecord.h"
#include "device/HistoryRow.h"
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

int TController::HistoryColumnCount() const {
    return NewerThan(DevGate::HistoryWideList) ? 14 : 10;
}

void TController::PostHistoryRow(const std::string& address, const std::string& record) {
    THistoryRowStyle style;
    style.columns = HistoryColumnCount();
    style.dms = Values().Checked(Page, "cbFormat");
    style.displayMoment = std::time(nullptr);
    bool blank = false;
    std::vector<std::string> items = HistoryRowItems(address, record, style, blank);
    int a = 0;
    // Read again next time: the slot may be written by then, or the damage
    // may have been on the line.
    if (blank && ParseHex(address, a))
        Device().DropCached(a);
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
