// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The download of the history ring: its plan (write pointer, whether the
// ring has come round), the walk back from the newest record in read-sized
// chunks, the records the unit wrote meanwhile, and the state that lets a
// broken-off download go on.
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
// Exchanges in a row without a byte after which the unit is taken as lost,
// as for the page reads.
constexpr int kSilentExchanges = 3;

bool IsSlot(int address) {
    return address >= 0 && address <= kLastSlot;
}

int RingSlot(int n) {
    return ((n % kSlots) + kSlots) % kSlots;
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
    finished_ = false;
    stop_ = THistoryStop::None;
    top_ = oldTotal_ = walked_ = start_ = written_ = freshTaken_ = overwrittenKept_ = 0;
    taken_.clear();
    superseded_.clear();
    fresh_.clear();
    held_.clear();
}

int THistoryDownload::WalkSlot(int walked) const {
    return RingSlot(top_ - walked);
}

int THistoryDownload::WalkLimit() const {
    return wholeRing_ ? std::min(oldTotal_, kSlots - written_) : oldTotal_;
}

int THistoryDownload::Overwritten() const {
    return wholeRing_ ? std::max(0, oldTotal_ + written_ - kSlots) : 0;
}

THistoryProgress THistoryDownload::Progress() const {
    THistoryProgress p;
    if (!planned_)
        return p;
    p.done = walked_ + freshTaken_;
    p.total = finished_ ? p.done : std::max(walked_, WalkLimit()) + (wholeRing_ ? written_ : 0);
    return p;
}

std::vector<THistorySlot> THistoryDownload::Slots() const {
    std::vector<THistorySlot> slots;
    slots.reserve(taken_.size() + fresh_.size());
    for (std::size_t i = taken_.size(); i-- > 0;)
        if (!superseded_[i])
            slots.push_back(taken_[i]);
    slots.insert(slots.end(), fresh_.begin(), fresh_.end());
    return slots;
}

int THistoryDownload::SlotCount() const {
    return static_cast<int>(std::count(superseded_.begin(), superseded_.end(), false) +
                            fresh_.size());
}

int THistoryDownload::FlaggedCount() const {
    int n = 0;
    for (std::size_t i = 0; i < taken_.size(); ++i)
        n += !superseded_[i] && !taken_[i].checksumOk;
    for (const auto& s : fresh_)
        n += !s.checksumOk;
    return n;
}

bool THistoryDownload::AskAgain(TRead read) {
    if (read != TRead::Silent) {
        stop_ = THistoryStop::Refused;
        return false;
    }
    if (++silentInRow_ >= kSilentExchanges) {
        stop_ = THistoryStop::Silent;
        return false;
    }
    return true;
}

bool THistoryDownload::ReadPointer(TDevTarvik& device, const std::function<bool()>& cancelled) {
    for (;;) {
        if (cancelled && cancelled()) {
            stop_ = THistoryStop::Cancelled;
            return false;
        }
        int pointer = 0;
        if (device.ReadPoint(pointer) && IsSlot(pointer)) {
            silentInRow_ = 0;
            if (planned_)
                written_ = RingSlot(pointer - start_);
            else
                start_ = pointer;
            return true;
        }
        if (!AskAgain(device.LastExchangeSilent() ? TRead::Silent : TRead::Refused))
            return false;
    }
}

bool THistoryDownload::Plan(TDevTarvik& device, const std::function<bool()>& cancelled) {
    if (!wholeRing_) {
        oldTotal_ = RingSlot(last_ - first_) + 1;
        top_ = last_;
        planned_ = true;
        return true;
    }
    if (!ReadPointer(device, cancelled))
        return false;
    // The ring's last slot tells whether it has come round, as on the page.
    for (;;) {
        if (cancelled && cancelled()) {
            stop_ = THistoryStop::Cancelled;
            return false;
        }
        const TRead read = ReadChunk(device, kLastSlot, kLastSlot);
        if (held_.count(kLastSlot))
            break;
        if (!AskAgain(read))
            return false;
    }
    const bool wrapped = !IsEmptyRecord(held_[kLastSlot]);
    if (!wrapped) {
        held_.erase(kLastSlot);
        device.DropCached(kLastSlot);  // asked again once the unit may have written it
    }
    oldTotal_ = wrapped ? kSlots : start_;
    top_ = RingSlot(start_ - 1);  // the newest record
    written_ = 0;
    planned_ = true;
    return true;
}

THistoryDownload::TRead THistoryDownload::ReadChunk(TDevTarvik& device, int low, int high) {
    // Only what the unit sent for the slots asked is taken.
    auto hold = [&](const std::vector<std::string>& lines, int first, int last) {
        int got = 0;
        for (const auto& line : lines) {
            int address;
            std::string record;
            if (SplitRecordLine(line, address, record) && address >= first && address <= last &&
                held_.emplace(address, std::move(record)).second)
                ++got;
        }
        return got;
    };
    bool some = false;
    for (int a = low; a <= high;) {
        if (held_.count(a)) {
            ++a;
            continue;
        }
        int runEnd = a;
        while (runEnd < high && !held_.count(runEnd + 1))
            ++runEnd;
        std::vector<std::string> lines;
        bool silent = false;
        bool ok = false;
        try {
            ok = device.ReadRecordsFresh(a, runEnd, lines, silent);
        } catch (...) {
            hold(lines, a, runEnd);
            throw;
        }
        const int got = hold(lines, a, runEnd);
        some = some || got > 0;
        if (!ok || got < runEnd - a + 1)
            return some ? TRead::Partial : silent ? TRead::Silent : TRead::Refused;
        a = runEnd + 1;
    }
    return TRead::Whole;
}

void THistoryDownload::TakeFresh(int address, const std::string& record) {
    const int back = RingSlot(top_ - address);  // where the walk had this slot
    if (back < static_cast<int>(taken_.size()) && !superseded_[static_cast<std::size_t>(back)]) {
        // The walk was there too: with what the unit holds now it took the
        // new record, late; with anything else the old record, now gone
        // from the unit but for this copy.
        if (taken_[static_cast<std::size_t>(back)].record == record)
            superseded_[static_cast<std::size_t>(back)] = true;
        else
            ++overwrittenKept_;
    }
    fresh_.push_back({address, record, TDevTarvik::RecordChecksumOk(address, record)});
    ++freshTaken_;
}

bool THistoryDownload::Run(TDevTarvik& device, const std::function<bool()>& cancelled,
                           const std::function<void(const THistoryProgress&)>& progress) {
    stop_ = THistoryStop::None;
    silentInRow_ = 0;
    if (finished_)
        return true;
    try {
        if (!planned_) {
            if (!Plan(device, cancelled))
                return false;
        } else if (wholeRing_ && !ReadPointer(device, cancelled)) {
            return false;  // where the unit stands now decides how far the walk goes
        }
        bool pointerFresh = true;

        using Clock = std::chrono::steady_clock;
        const auto callStart = Clock::now();
        const int doneAtStart = Progress().done;
        auto report = [&] {
            if (!progress)
                return;
            THistoryProgress p = Progress();
            const int doneHere = p.done - doneAtStart;
            if (doneHere > 0) {
                const double elapsed =
                    std::chrono::duration<double>(Clock::now() - callStart).count();
                p.secondsLeft = elapsed / doneHere * (p.total - p.done);
            }
            progress(p);
        };
        report();

        // The walk back from the newest record.
        for (;;) {
            while (walked_ < WalkLimit()) {
                if (cancelled && cancelled()) {
                    stop_ = THistoryStop::Cancelled;
                    return false;
                }
                // A chunk never runs over address 0: the walk goes on at the ring's end.
                const int high = WalkSlot(walked_);
                const int low = std::max(0, high - std::min(chunk_, WalkLimit() - walked_) + 1);
                const std::size_t heldBefore = held_.size();
                const TRead read = ReadChunk(device, low, high);
                pointerFresh = false;

                int walkedHere = 0;
                std::vector<int> empty;
                while (walked_ < WalkLimit() && walkedHere < high - low + 1) {
                    const auto it = held_.find(WalkSlot(walked_));
                    if (it == held_.end())
                        break;  // not there yet: the next read asks from here
                    const int a = it->first;
                    const std::string record = std::move(it->second);
                    held_.erase(it);
                    ++walked_;
                    ++walkedHere;
                    if (IsEmptyRecord(record)) {
                        empty.push_back(a);  // asked again later, as on the page
                        if (wholeRing_) {
                            oldTotal_ = walked_ - 1;  // nothing older lies beyond
                            break;
                        }
                        continue;
                    }
                    taken_.push_back({a, record, TDevTarvik::RecordChecksumOk(a, record)});
                    superseded_.push_back(false);
                }
                device.DropCached(empty);
                report();
                if (walkedHere > 0 || held_.size() > heldBefore)
                    silentInRow_ = 0;
                else if (!AskAgain(read))
                    return false;
            }
            if (!wholeRing_ || pointerFresh)
                break;
            // The end of the walk: how far the unit has written since.
            const int writtenBefore = written_;
            if (!ReadPointer(device, cancelled))
                return false;
            pointerFresh = true;
            if (written_ != writtenBefore)
                report();
        }

        if (wholeRing_) {
            // What the walk read ahead of a limit that has since come
            // nearer is an old record still: it goes with the walk.
            while (walked_ < oldTotal_) {
                const auto it = held_.find(WalkSlot(walked_));
                if (it == held_.end() || IsEmptyRecord(it->second))
                    break;
                taken_.push_back(
                    {it->first, it->second, TDevTarvik::RecordChecksumOk(it->first, it->second)});
                superseded_.push_back(false);
                ++walked_;
                held_.erase(it);
            }
            held_.clear();

            // The records written since the start, oldest first.
            while (freshTaken_ < written_) {
                if (cancelled && cancelled()) {
                    stop_ = THistoryStop::Cancelled;
                    return false;
                }
                const int from = RingSlot(start_ + freshTaken_);
                const int count = std::min({chunk_, written_ - freshTaken_, kSlots - from});
                const std::size_t heldBefore = held_.size();
                const TRead read = ReadChunk(device, from, from + count - 1);
                int takenHere = 0;
                while (freshTaken_ < written_) {
                    const int a = RingSlot(start_ + freshTaken_);
                    const auto it = held_.find(a);
                    if (it == held_.end())
                        break;
                    const std::string record = std::move(it->second);
                    held_.erase(it);
                    if (IsEmptyRecord(record)) {
                        // Nothing written there after all (the ring erased?):
                        // the new records end here.
                        device.DropCached(a);
                        written_ = freshTaken_;
                        break;
                    }
                    TakeFresh(a, record);
                    ++takenHere;
                }
                report();
                if (takenHere > 0 || held_.size() > heldBefore)
                    silentInRow_ = 0;
                else if (freshTaken_ < written_ && !AskAgain(read))
                    return false;
            }
        }
    } catch (...) {
        stop_ = THistoryStop::LineLost;
        throw;
    }
    held_.clear();
    finished_ = true;
    return true;
}
