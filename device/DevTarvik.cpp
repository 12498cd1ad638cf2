// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The send variants of the command channel: every exchange with the unit
// goes through one of them.
#include "device/DevTarvik.h"

#include "device/DevConstants.h"

TDevTarvik::TDevTarvik(TModemWorker& modem) : modem_(modem) {}

bool TDevTarvik::Exchange(const std::string& text, std::string& answer, int attempts, int timeoutMs,
                          bool log, const TModemWorker::TLateReply& isLate) {
    if (cancelled_ && cancelled_())
        throw ECommandCancelled();
    bool keep = false;
    {
        std::lock_guard<std::mutex> lock(journalMutex_);
        // An aborted engine sends nothing: no exchange to keep.
        keep = journalOn_ && !modem_.Aborted();
    }
    // A reply that comes after its command's wait has ended lands in the wait
    // of a later one; it is not that command's answer.
    TModemWorker::TLateReply late = LateReplyTo(text);
    if (isLate)
        late = [own = std::move(late), isLate](const std::string& reply) {
            return own(reply) || isLate(reply);
        };
    bool ok = false;
    try {
        ok = modem_.SendCommand(FrameCommand(text), answer, DevConst::AnswerOk, attempts, timeoutMs,
                                log && !IsSecretCommand(text), late);
    } catch (const std::exception& e) {
        // The third error answer in a row ends the session too: the unit refused it.
        if (keep)
            Note(text, modem_.LastRefused() ? TJournalEntry::Refused : TJournalEntry::LineFailed,
                 e.what());
        throw;
    }
    if (keep) {
        TJournalEntry::TOutcome outcome = TJournalEntry::Answered;
        if (!ok)
            outcome = modem_.Aborted()       ? TJournalEntry::Stopped
                      : modem_.LastRefused() ? TJournalEntry::Refused
                                             : TJournalEntry::NoAnswer;
        Note(text, outcome, {});
    }
    if (lostAfter_ > 0) {
        // A refusal is an answer: only exchanges that ran out of time count.
        timedOutRun_ = !ok && modem_.LastTimedOut() ? timedOutRun_ + 1 : 0;
        if (timedOutRun_ >= lostAfter_) {
            timedOutRun_ = 0;
            throw EUnitLost();
        }
    }
    return ok;
}

void TDevTarvik::Watch(int lostAfter, std::function<bool()> cancelled) {
    lostAfter_ = lostAfter;
    timedOutRun_ = 0;
    cancelled_ = std::move(cancelled);
}

void TDevTarvik::Unwatch() {
    Watch(0, {});
}

void TDevTarvik::Note(const std::string& text, TJournalEntry::TOutcome outcome,
                      const std::string& error) {
    std::lock_guard<std::mutex> lock(journalMutex_);
    journal_.push_back({text, outcome, error});
}

void TDevTarvik::StartJournal() {
    std::lock_guard<std::mutex> lock(journalMutex_);
    journal_.clear();
    journalOn_ = true;
}

void TDevTarvik::StopJournal() {
    std::lock_guard<std::mutex> lock(journalMutex_);
    journalOn_ = false;
}

std::vector<TDevTarvik::TJournalEntry> TDevTarvik::Journal() const {
    std::lock_guard<std::mutex> lock(journalMutex_);
    return journal_;
}

bool TDevTarvik::QueryValue(const std::string& text, std::string& value) {
    value.clear();
    std::string answer;
    if (!Exchange(text, answer, DevConst::QueryAttempts, DevConst::QueryTimeoutMs, true))
        return false;
    value = ExtractValue(answer);
    return true;
}

bool TDevTarvik::QueryValueTimed(const std::string& text, std::string& answer, bool extract,
                                 int timeoutMs) {
    answer.clear();
    std::string raw;
    const bool ok = Exchange(text, raw, DevConst::QueryAttempts, timeoutMs, true);
    if (extract) {
        if (ok)
            answer = ExtractValue(raw);
    } else {
        answer = raw;
    }
    return ok;
}

bool TDevTarvik::SendSetting(const std::string& text) {
    std::string answer;
    return Exchange(text, answer, DevConst::QueryAttempts, DevConst::QueryTimeoutMs, true);
}

bool TDevTarvik::SendRaw(const std::string& text, std::string& answer, bool log,
                         const TModemWorker::TLateReply& isLate) {
    return Exchange(text, answer, DevConst::RawAttempts, DevConst::RawTimeoutMs, log, isLate);
}

bool TDevTarvik::SendRawLong(const std::string& text, std::string& answer, bool log,
                             const TModemWorker::TLateReply& isLate) {
    return Exchange(text, answer, DevConst::RawAttempts, DevConst::RawLongTimeoutMs, log, isLate);
}
