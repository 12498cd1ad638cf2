#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TDevTarvik;

// One slot of the unit's history as a download took it: the address, the
// record text exactly as the unit sent it, and whether its checksum holds.
// A record whose checksum fails is kept, flagged, never dropped.
struct THistorySlot {
    int address = 0;
    std::string record;
    bool checksumOk = false;
};

// How far a download has come, for a progress display.
struct THistoryProgress {
    int done = 0;   // slots walked so far, over every call
    int total = 0;  // slots to walk; the whole ring may end sooner, at an empty slot
    // Estimated from this call's pace; negative until the first read is in.
    double secondsLeft = -1;
};

// A download of the unit's history ring, or of a range of its addresses,
// through the device object's range reads and record cache. The object is
// the whole state of the download: it belongs to the caller and outlives
// the connection, so a download broken off (a lost call, a cancel, a failed
// read) goes on at the next Run, over a new connection, from the first slot
// not yet taken; no slot taken is read again.
//
// The whole ring is walked from the newest record (just before the write
// pointer) back in time, across the end of the ring when it has come round;
// the first empty slot on that walk ends the data, since nothing older can
// lie beyond it. A range is walked in full and its empty slots are left
// out.
class THistoryDownload {
  public:
    static constexpr int DefaultChunk = 128;  // records per read exchange

    // The whole ring.
    static THistoryDownload WholeRing(int chunk = DefaultChunk);
    // Addresses first..last in ring order; first > last runs across the end
    // of the ring. Both must be slots of the ring (0..65503).
    static THistoryDownload Range(int first, int last, int chunk = DefaultChunk);

    // Runs the download, or goes on with it, until it is finished (true) or
    // a read fails or `cancelled` says so (false; Run again to resume).
    // `cancelled` is asked before every read; `progress` is told after
    // every read. A line failure (TModemException, EDeviceError) passes
    // through, with everything taken before it kept.
    bool Run(TDevTarvik& device, const std::function<bool()>& cancelled = {},
             const std::function<void(const THistoryProgress&)>& progress = {});

    // Forgets everything taken: the next Run starts afresh.
    void Reset();

    bool IsWholeRing() const { return wholeRing_; }
    bool Started() const { return planned_; }
    bool Finished() const { return planned_ && left_ == 0; }
    THistoryProgress Progress() const;
    // The slots taken, oldest first (ring order of the range).
    std::vector<THistorySlot> Slots() const;
    int SlotCount() const { return static_cast<int>(taken_.size()); }
    // Slots taken whose checksum failed.
    int FlaggedCount() const;

    // Who the download was started with, set by the caller (the unit's
    // IMEI, say); a caller resumes only with the same unit.
    std::string UnitKey;

  private:
    THistoryDownload(bool wholeRing, int first, int last, int chunk);
    // Reads the write pointer and, for the whole ring, whether it has come round.
    bool Plan(TDevTarvik& device);
    // The lines of first..last (ascending), from held slots and the cache,
    // with one read per run of the others.
    bool ReadChunk(TDevTarvik& device, int first, int last, std::map<int, std::string>& out);

    bool wholeRing_;
    int first_;
    int last_;
    int chunk_;

    bool planned_ = false;
    int total_ = 0;
    int next_ = 0;  // the next slot to take, walking back
    int left_ = 0;  // slots still to walk
    // Slots taken, newest first (the order of the walk).
    std::vector<THistorySlot> taken_;
    // Slots read ahead of the walk (the probe of the ring's last slot) and
    // used when the walk reaches them, so they are not asked twice.
    std::map<int, std::string> held_;
};
