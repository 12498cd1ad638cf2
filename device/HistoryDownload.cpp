// The download of the history ring: its plan (write pointer, whether the
// ring has come round), the walk back from the newest record in read-sized
// chunks, and the state that lets a broken-off download go on.
#include "device/HistoryDownload.h"

#include <algorithm>
#include <stdexcept>

#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/HistoryRecord.h"
#include "device/ValueCodec.h"

namespace {

constexpr int kSlots = DevConst::RecordCount;
constexpr int kLastSlot = DevConst::LastRecordIndex;

bool IsSlot(int address) {
    return address >= 0 && address <= kLastSlot;
}

// "AAAA>record" into its address and record; false for any other line.
bool SplitRecordLine(const std::string& line, int& address, std::string& record) {
    const auto digits = static_cast<std::size_t>(DevConst::AddressDigits);
    if (line.size() <= digits || line[digits] != DevConst::ValueSeparator ||
        !ParseHex(line.substr(0, digits), address) || !IsSlot(address))
        return false;
    record = line.substr(digits + 1);
    return true;
}

}  // namespace

THistoryDownload::THistoryDownload(bool wholeRing, int first, int last, int chunk)
    : wholeRing_(wholeRing), first_(first), last_(last), chunk_(std::clamp(chunk, 1, kSlots)) {}

THistoryDownload THistoryDownload::WholeRing(int chunk) {
    return THistoryDownload(true, 0, kLastSlot, chunk);
}

THistoryDownload THistoryDownload::Range(int first, int last, int chunk) {
    if (!IsSlot(first) || !IsSlot(last))
        throw std::invalid_argument("history range outside the ring: " + std::to_string(first) +
                                    ".." + std::to_string(last));
    return THistoryDownload(false, first, last, chunk);
}

void THistoryDownload::Reset() {
    planned_ = false;
    total_ = 0;
    next_ = 0;
    left_ = 0;
    taken_.clear();
    held_.clear();
}

THistoryProgress THistoryDownload::Progress() const {
    THistoryProgress p;
    p.total = total_;
    p.done = total_ - left_;
    return p;
}

std::vector<THistorySlot> THistoryDownload::Slots() const {
    return std::vector<THistorySlot>(taken_.rbegin(), taken_.rend());
}

int THistoryDownload::FlaggedCount() const {
    return static_cast<int>(std::count_if(taken_.begin(), taken_.end(),
                                          [](const THistorySlot& s) { return !s.checksumOk; }));
}

bool THistoryDownload::Plan(TDevTarvik& device) {
    if (!wholeRing_) {
        total_ = (last_ - first_ + kSlots) % kSlots + 1;
        next_ = last_;
        left_ = total_;
        planned_ = true;
        return true;
    }
    int pointer = 0;
    if (!device.ReadPoint(pointer) || !IsSlot(pointer))
        return false;
    // The ring's last slot tells whether it has come round, as on the page.
    std::map<int, std::string> probe;
    if (!ReadChunk(device, kLastSlot, kLastSlot, probe) || !probe.count(kLastSlot))
        return false;
    const bool wrapped = !IsEmptyRecord(probe[kLastSlot]);
    if (wrapped) {
        held_[kLastSlot] = probe[kLastSlot];
    } else {
        device.DropCached(kLastSlot);  // asked again once the unit may have written it
    }
    total_ = wrapped ? kSlots : pointer;
    next_ = (pointer + kLastSlot) % kSlots;  // the newest record
    left_ = total_;
    planned_ = true;
    return true;
}

bool THistoryDownload::ReadChunk(TDevTarvik& device, int first, int last,
                                 std::map<int, std::string>& out) {
    auto take = [&](const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            int address;
            std::string record;
            if (SplitRecordLine(line, address, record) && address >= first && address <= last)
                out.emplace(address, std::move(record));
        }
    };
    int runStart = -1;
    auto readRun = [&](int runEnd) {
        std::vector<std::string> lines;
        const bool ok = device.GetRecords(runStart, runEnd - runStart + 1, lines);
        take(lines);
        runStart = -1;
        return ok;
    };
    for (int a = first; a <= last; ++a) {
        const auto held = held_.find(a);
        if (held == held_.end()) {
            if (runStart < 0)
                runStart = a;
            continue;
        }
        if (runStart >= 0 && !readRun(a - 1))
            return false;
        out.emplace(a, held->second);
    }
    return runStart < 0 || readRun(last);
}

bool THistoryDownload::Run(TDevTarvik& device, const std::function<bool()>& cancelled,
                           const std::function<void(const THistoryProgress&)>& progress) {
    if (!planned_) {
        if (cancelled && cancelled())
            return false;
        if (!Plan(device))
            return false;
    }
    using Clock = std::chrono::steady_clock;
    const auto callStart = Clock::now();
    const int doneAtStart = total_ - left_;
    auto report = [&] {
        if (!progress)
            return;
        THistoryProgress p = Progress();
        const int doneHere = p.done - doneAtStart;
        if (doneHere > 0) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - callStart).count();
            p.secondsLeft = elapsed / doneHere * left_;
        }
        progress(p);
    };
    report();

    while (left_ > 0) {
        if (cancelled && cancelled())
            return false;
        // A chunk never runs over address 0: the walk goes on at the ring's end.
        const int high = next_;
        const int low = std::max(0, high - std::min(chunk_, left_) + 1);
        std::map<int, std::string> lines;
        const bool readOk = ReadChunk(device, low, high, lines);

        int walked = 0;
        bool endOfData = false;
        for (int a = high; a >= low; --a) {
            const auto it = lines.find(a);
            if (it == lines.end())
                break;  // not delivered: the next chunk starts here
            held_.erase(a);
            ++walked;
            if (IsEmptyRecord(it->second)) {
                if (wholeRing_) {
                    endOfData = true;
                    break;
                }
                continue;
            }
            taken_.push_back({a, it->second, TDevTarvik::RecordChecksumOk(a, it->second)});
        }
        // Empty slots are asked again later, as on the page.
        std::vector<int> empty;
        for (const auto& [a, record] : lines)
            if (IsEmptyRecord(record))
                empty.push_back(a);
        device.DropCached(empty);

        left_ = endOfData ? 0 : left_ - walked;
        next_ = (high - walked + kSlots) % kSlots;
        report();
        if (walked == 0 && !endOfData)
            return false;  // the read failed, or the unit left the slot out
        if (!readOk && left_ > 0)
            return false;
    }
    held_.clear();
    return true;
}
