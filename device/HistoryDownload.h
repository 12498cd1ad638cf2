// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
    int done = 0;  // slots walked and records written since the start taken, over every call
    // Slots to walk, and the records the unit has written since the start as
    // far as known; the whole ring may end sooner, at an empty slot.
    int total = 0;
    // Estimated from this call's pace; negative until the first read is in.
    double secondsLeft = -1;
};

// Why the last Run ended before the download was finished.
enum class THistoryStop {
    None,       // it finished, or has not run
    Cancelled,  // `cancelled` said so
    Refused,    // the unit answered, but not with the records asked for
    Silent,     // three exchanges in a row got no byte at all: the unit is lost
    LineLost,   // the line failed (the exception passed on)
};

// A download of the unit's history ring, or of a range of its addresses,
// through the device object's reads. The object is the whole state of the
// download: it belongs to the caller and outlives the connection, so a
// download broken off (a lost call, a cancel, a failed read) goes on at the
// next Run, over a new connection, from the first record not yet taken; no
// record taken is read again, also not the whole ones of an answer that a
// lost line cut short.
//
// The whole ring is walked from the newest record (just before the write
// pointer) back in time, across the end of the ring when it has come round;
// the first empty slot on that walk ends the data, since nothing older can
// lie beyond it. The unit goes on writing meanwhile, at the write pointer,
// over its oldest records: the pointer is read again at the start of every
// Run and when the walk has ended, the walk stops where the oldest record
// still on the unit is, and the records written since the download began
// are read after it. Slots() gives everything in the order the unit wrote
// it, each record once; an old record the unit overwrote after the walk
// took it stays, as the one copy left (OverwrittenKept).
//
// A range is walked in full, from its last address back, and its empty
// slots are left out.
class THistoryDownload {
  public:
    static constexpr int DefaultChunk = 128;  // records per read exchange

    // The whole ring.
    static THistoryDownload WholeRing(int chunk = DefaultChunk);
    // Addresses first..last in ring order; first > last runs across the end
    // of the ring. Both must be slots of the ring (0..65503).
    static THistoryDownload Range(int first, int last, int chunk = DefaultChunk);

    // Runs the download, or goes on with it, until it is finished (true) or
    // it stops short (false, LastStop says why; Run again to resume).
    // `cancelled` is asked before every exchange; `progress` is told after
    // every read. A line failure (TModemException, EDeviceError) passes
    // through, with everything taken before it kept.
    bool Run(TDevTarvik& device, const std::function<bool()>& cancelled = {},
             const std::function<void(const THistoryProgress&)>& progress = {});

    // Forgets everything taken: the next Run starts afresh.
    void Reset();

    bool IsWholeRing() const { return wholeRing_; }
    bool Started() const { return planned_; }
    bool Finished() const { return finished_; }
    THistoryStop LastStop() const { return stop_; }
    THistoryProgress Progress() const;
    // The records taken, oldest first: for the whole ring in the order the
    // unit wrote them, for a range in ring order.
    std::vector<THistorySlot> Slots() const;
    int SlotCount() const;
    // Records taken whose checksum failed.
    int FlaggedCount() const;
    // Whole ring: records the unit wrote since the download began (read at
    // the end), and of the records it had when the download began, how many
    // it has overwritten since and how many of those the walk had taken
    // before (kept; the others are gone).
    int WrittenSince() const { return written_; }
    int Overwritten() const;
    int OverwrittenKept() const { return overwrittenKept_; }

    // Who the download was started with, set by the caller (the unit's
    // IMEI, say); a caller resumes only with the same unit.
    std::string UnitKey;

  private:
    // What one round of reads brought.
    enum class TRead { Whole, Partial, Refused, Silent };

    THistoryDownload(bool wholeRing, int first, int last, int chunk);
    // Reads the write pointer and, for the whole ring, whether it has come round.
    bool Plan(TDevTarvik& device, const std::function<bool()>& cancelled);
    // Reads the write pointer and takes what the unit has written since the
    // start from it. False with stop_ set when that did not work out.
    bool ReadPointer(TDevTarvik& device, const std::function<bool()>& cancelled);
    // The records of low..high that are not held yet into held_, one read
    // per run of them, stopping at the first run that did not come whole.
    TRead ReadChunk(TDevTarvik& device, int low, int high);
    // After a round of reads that took nothing: false (stop_ set) once it
    // is taken as the end of the download, true to ask again.
    bool AskAgain(TRead read);
    // The slot `walked` steps back from the newest.
    int WalkSlot(int walked) const;
    // Slots the walk goes back over: the records there when the download
    // began, less the oldest the unit has overwritten since.
    int WalkLimit() const;
    // One record of those written since the start.
    void TakeFresh(int address, const std::string& record);

    bool wholeRing_;
    int first_;
    int last_;
    int chunk_;

    bool planned_ = false;
    bool finished_ = false;
    THistoryStop stop_ = THistoryStop::None;
    int silentInRow_ = 0;  // exchanges in a row that got no byte, this Run

    int top_ = 0;  // the walk's first slot: the newest record, or the range's last
    int oldTotal_ =
        0;  // slots of the records there at the start (fewer once an empty slot ends them)
    int walked_ = 0;      // slots walked back from top_
    int start_ = 0;       // whole ring: the write pointer when the download began
    int written_ = 0;     // records written since, by the pointer last read
    int freshTaken_ = 0;  // of those, the slots taken
    int overwrittenKept_ = 0;

    // Slots walked, newest first (the order of the walk: for the whole ring
    // taken_[i] is the slot i steps back from the newest); `superseded_`
    // marks those the walk took after the unit had rewritten them, which
    // belong to fresh_.
    std::vector<THistorySlot> taken_;
    std::vector<bool> superseded_;
    // Records written since the start, oldest first.
    std::vector<THistorySlot> fresh_;
    // Records read ahead of the walk (the probe of the ring's last slot, the
    // whole records of an answer cut short) and taken when the walk reaches
    // them, so they are not asked twice.
    std::map<int, std::string> held_;
};
