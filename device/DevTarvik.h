// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/EventCodecs.h"
#include "device/ParamCodecs.h"
#include "link/ModemWorker.h"

// A unit that has stopped answering: it let the watched number of exchanges
// in a row run out of time on every attempt (TDevTarvik::Watch). A line
// failure like the modem engine's, and ends the session like one.
class EUnitLost : public TModemException {
  public:
    EUnitLost() : TModemException("Блок не отвечает") {}
};

// A watched command that its front end stopped: raised before the exchange
// that would have come next, never in the middle of one.
class ECommandCancelled : public std::runtime_error {
  public:
    ECommandCancelled() : std::runtime_error("cancelled") {}
};

// The unit's command language: frames command lines, sends them through the
// modem engine, extracts and converts the answers. One per connection.
//
// Operations return a success flag and give values through out parameters;
// an answer that does not convert is a failed operation, not an error.
// TModemException / EDeviceError from the line pass through unchanged.
class TDevTarvik {
  public:
    explicit TDevTarvik(TModemWorker& modem);

    // ---- Command channel (DevTarvik.cpp; the pure rules in CommandCodec.cpp) ----
    static std::string FrameCommand(const std::string& text);
    static std::string ExtractValue(const std::string& answer);
    static bool IsSupportedVersion(const std::string& version);
    static bool RecordChecksumOk(int address, const std::string& record);
    // "gprspswd" and "servpswd" lines (reads and writes) never reach the log.
    static bool IsSecretCommand(const std::string& text);
    // True when `reply` (an answer up to its "OK") names, on the line of its
    // first '>', another command of the unit than `sentText` (unframed): the
    // late reply to a command whose wait has already ended.
    static bool IsLateReply(const std::string& sentText, const std::string& reply);

    bool QueryValue(const std::string& text, std::string& value);
    bool QueryValueTimed(const std::string& text, std::string& answer, bool extract, int timeoutMs);
    bool SendSetting(const std::string& text);
    // `isLate` names further replies that are not this command's (the boot
    // loader's steps); the command channel's own rule applies as well.
    bool SendRaw(const std::string& text, std::string& answer, bool log,
                 const TModemWorker::TLateReply& isLate = {});
    bool SendRawLong(const std::string& text, std::string& answer, bool log,
                     const TModemWorker::TLateReply& isLate = {});

    // Watches the exchanges of one command. With `lostAfter` above 0 the
    // unit is taken as lost once that many exchanges in a row have run out
    // of time on every attempt: the last of them raises EUnitLost, so that a
    // silent unit ends the command in about `lostAfter` × 13.5 s instead of
    // letting every parameter time out. With `cancelled`, each exchange asks
    // it first and raises ECommandCancelled, unsent, once it answers true.
    // Nothing is watched at creation and after Unwatch.
    void Watch(int lostAfter, std::function<bool()> cancelled);
    void Unwatch();

    // ---- What was sent ----
    // One exchange while the journal is kept: the line as it went out
    // (unframed; secrets in clear, so whoever shows it must mask them) and
    // how it ended. A write's report is built from this, so that it says
    // what the unit was really sent, whatever the caller thinks it did.
    struct TJournalEntry {
        enum TOutcome {
            Answered,    // the unit answered OK
            Refused,     // it answered ERROR
            NoAnswer,    // every attempt timed out
            Stopped,     // the wait was aborted: the unit may or may not have it
            LineFailed,  // the line or the modem failed during it (`error` says how)
        };
        std::string text;
        TOutcome outcome = NoAnswer;
        std::string error;
    };
    // Starts an empty journal: every exchange from now on is kept until
    // StopJournal.
    void StartJournal();
    void StopJournal();
    std::vector<TJournalEntry> Journal() const;

    // Record cache: lines "AAAA>record" of every history record read so far,
    // looked up through an index by address (a whole ring is 65504 lines).
    bool CachedIndex(int address, int& index) const;
    void DropCached(int address);
    // Every line of these addresses, in one pass over the cache.
    void DropCached(const std::vector<int>& addresses);
    const std::vector<std::string>& RecordCache() const { return cache_; }
    // For the history reads: every line of a successful read is appended;
    // a successful erase clears the cache.
    void AppendCached(const std::string& line);
    void ClearCache();

    // ---- Parameter catalogue, flags and modes (DevTarvikParams.cpp) ----
    // One exchange per command and direction. Reads give the decoded value
    // and leave a numeric output untouched when they fail; text reads give
    // the extracted value, empty on failure. Writes of text values refuse
    // (send nothing, return false) a text with a line end or another
    // control character in it.

    // Identification and link.
    bool ReadVersion(std::string& version);  // "v"
    bool ReadTypepan(std::string& answer);   // decoded by DecodeHardwareType
    bool ReadImei(std::string& imei);
    bool CableConnect();     // sent as a query, without '+'
    bool CableDisconnect();  // sent as a query, without '+'

    // Common page.
    bool ReadObject(int& number);
    bool WriteObject(int number);  // four decimal digits
    bool ReadLatit(int& value);
    bool WriteLatit(int value);  // four hex digits
    bool ReadLongit(int& value);
    bool WriteLongit(int value);
    bool ReadTimefix(int& value);
    bool WriteTimefix(int value);  // two hex digits
    bool ReadTurn(bool& on);
    bool WriteTurn(bool on);
    bool ReadFixtrid(bool& on);
    bool WriteFixtrid(bool on);

    // GPRS page.
    bool ReadGprsena(bool& on);
    bool WriteGprsena(bool on);
    bool ReadGphone(std::string& text);
    bool WriteGphone(const std::string& text);
    bool ReadGapn(std::string& text);
    bool WriteGapn(const std::string& text);
    bool ReadGprsname(std::string& text);
    bool WriteGprsname(const std::string& text);
    bool ReadGprspswd(std::string& text);         // not logged
    bool WriteGprspswd(const std::string& text);  // not logged
    bool ReadIPadr(std::string& text);
    // Applies ServerAddressRule: only Send exchanges; Refuse returns false and
    // Skip true, both without sending. `action` tells the caller which.
    bool WriteIPadr(int serverNameMode, const std::string& text, TServerAddressAction& action);
    bool ReadIPport(int& port);
    bool WriteIPport(int port);                   // decimal
    bool ReadServpswd(std::string& text);         // not logged
    bool WriteServpswd(const std::string& text);  // not logged
    bool ReadTimegpres(int& itemIndex);
    bool WriteTimegpres(int itemIndex);

    // Engineering phones page (digit 0..9, alarm phone 0..1; others fail unsent).
    bool ReadEnaing(bool& on);
    bool WriteEnaing(bool on);
    bool ReadIng(int digit, std::string& number);
    bool WriteIng(int digit, const std::string& number);  // empty goes out as one space
    bool ReadDisp(TDispatcher& disp);
    bool WriteDisp(const TDispatcher& disp);

    // Events page, flags and modes.
    bool ReadZact(THistoryEvents& events);
    bool WriteZact(const THistoryEvents& events);
    bool ReadFlagact(TFlagEvents& events);
    // Fails unsent for a mode outside 1..5.
    bool WriteFlagact(const TFlagEvents& events, bool batteryFlagSupported);
    bool ReadAlphon(int phone, std::string& number);
    bool WriteAlphon(int phone, const std::string& number);
    bool ReadAllogic(TAlarmLogic& logic);
    bool WriteAllogic(const TAlarmLogic& logic);
    bool ReadPresstime(int& itemIndex);
    bool WritePresstime(int itemIndex);
    bool ReadPeriodgsm(int& minutes);
    bool WritePeriodgsm(long long minutes);  // sent as a query
    bool ReadPeriodgps(int& minutes);
    bool WritePeriodgps(long long minutes);  // sent as a query
    // Succeeds with item -1 for an answer that is none of the four codes.
    bool ReadActivetime(int& itemIndex);
    bool WriteActivetime(int itemIndex);  // sent as a query; -1: the bare name
    bool ReadActivegsm(int& minutes);
    bool WriteActivegsm(int minutes);  // sent as a query, in seconds
    bool ReadGprssms(bool& on);
    bool WriteGprssms(bool on);
    bool ReadDontsleep(std::string& code);  // the answer; SleepButtonOfAnswer picks the button
    bool WriteSleepMode(bool down00, bool down0F, bool downFF, bool downF0);  // sent as a query
    bool ReadMflag(TRaisedFlags& flags);                                      // "MFLAG"
    bool ResetFlags();                                                        // "mflag"
    bool PollGps();  // "PGPS"; the answer is not used

    // ---- History memory (DevTarvikHistory.cpp) ----
    // "point": the write pointer; fails unless the answer is four hex digits.
    bool ReadPoint(int& pointer);
    // "nspoint": the pointer of history not yet transmitted, as the unit
    // answers it; the write sends four hex digits as a query.
    bool ReadNsPoint(std::string& text);
    bool WriteNsPoint(int pointer);
    // One "read" exchange of the records first..last ("AAAA>record" lines),
    // all of them added to the record cache.
    bool ReadRecordRange(int first, int last, std::vector<std::string>& lines);
    // A download's read of first..last: from the unit, never from the
    // cache, in up to three attempts. An attempt whose answer does not end in
    // "OK" (a time-out, an answer that stops for 4.5 s, a lost line) keeps
    // the whole records at its head, in address order from the first asked
    // (each complete, its checksum holding or the slot empty), and the next
    // attempt asks only for the rest. True once the rest came in an answer
    // that ends in "OK"; its record lines are all kept, as ReadRecordRange
    // keeps them. Every line taken replaces its address's line in the cache.
    // `silent`: no attempt got a byte. A line failure passes on, `lines`
    // holding the whole records that came before it.
    bool ReadRecordsFresh(int first, int last, std::vector<std::string>& lines, bool& silent);
    // The last exchange of QueryValue and the reads above it got no byte at all.
    bool LastExchangeSilent() const { return modem_.LastExchangeSilent(); }
    // `count` records from `start` on, across the end of the ring, from the
    // cache where it has them and with one read per run of missing ones.
    bool GetRecords(int start, int count, std::vector<std::string>& lines);
    // "erase"; empties the record cache when the unit confirms.
    bool EraseHistory();

    // ---- GPS receiver pass-through (DevTarvikGps.cpp) ----
    // Between GpsAccessOn and GpsAccessOff the unit passes bytes to and from
    // its GPS receiver; the binary exchanges collect for their whole time-out.
    bool GpsAccessOn();
    bool GpsToSirfBinary();
    bool GpsAccessOff();
    // "GPSACCESS_ON" went out and no "GPSACCESS_OFF" has gone out since but
    // one that an abort cut short: the unit may still pass every byte to its
    // receiver, deaf to its command language.
    bool GpsPassThroughOpen() const { return passThroughOpen_; }
    bool GpsToNmea();
    // Week (2 bytes) and time of week (4) as pairs, and the clock drift (4).
    bool GpsReadClock(std::string& timeText, std::string& driftText);
    // Appends one Almanac Data line per satellite reported; false when any
    // of the 32 is missing.
    bool GpsReadAlmanac(std::vector<std::string>& lines);
    // Appends one Ephemeris Data line per satellite that has one.
    bool GpsReadEphemeris(std::vector<std::string>& lines);
    // Load the file's almanac (all 32 satellites) or ephemeris lines; a
    // damaged or missing line fails before any frame of the kind is sent.
    bool GpsWriteAlmanac(const std::vector<std::string>& almanacLines);
    bool GpsWriteEphemeris(const std::vector<std::string>& ephemerisLines);
    // Drift, time of week and week as hex pairs ("00 00 0B B8", "08 F8").
    bool GpsInitDataSource(const std::string& drift, const std::string& tow,
                           const std::string& week);

  private:
    // Tells late replies to other commands from the reply to `text`.
    static TModemWorker::TLateReply LateReplyTo(const std::string& text) {
        return [text](const std::string& reply) { return IsLateReply(text, reply); };
    }
    // One framed exchange expecting "OK"; secrets are never logged.
    bool Exchange(const std::string& text, std::string& answer, int attempts, int timeoutMs,
                  bool log, const TModemWorker::TLateReply& isLate = {});
    // A write that the unit takes as a query: QueryValue, answer unused.
    bool SendAsQuery(const std::string& text);
    // A text value after its name; refused unsent when it holds a control character.
    bool SendText(const std::string& name, const std::string& text);

    void IndexCacheLine(std::size_t at);
    void RebuildCacheIndex();

    void Note(const std::string& text, TJournalEntry::TOutcome outcome, const std::string& error);

    TModemWorker& modem_;
    mutable std::mutex journalMutex_;
    bool journalOn_ = false;
    std::vector<TJournalEntry> journal_;
    int lostAfter_ = 0;
    int timedOutRun_ = 0;  // exchanges in a row that ran out of time
    std::function<bool()> cancelled_;
    std::vector<std::string> cache_;
    // Address (four hex digits, so below 65536) -> index of its first line
    // in cache_, -1 when none.
    std::vector<int> cacheIndex_;
    bool passThroughOpen_ = false;
};
