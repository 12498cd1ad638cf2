// The send variants of the command channel: every exchange with the unit
// goes through one of them.
#include "device/DevTarvik.h"

#include "device/DevConstants.h"

TDevTarvik::TDevTarvik(TModemWorker& modem) : modem_(modem) {}

namespace {

bool HoldsError(const std::string& answer) {
    std::string lower = answer;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find("error") != std::string::npos;
}

}  // namespace

bool TDevTarvik::Exchange(const std::string& text, std::string& answer, int attempts, int timeoutMs,
                          bool log) {
    bool keep = false;
    {
        std::lock_guard<std::mutex> lock(journalMutex_);
        // An aborted engine sends nothing: no exchange to keep.
        keep = journalOn_ && !modem_.Aborted();
    }
    bool ok = false;
    try {
        // A reply that comes after its command's wait has ended lands in the
        // wait of a later one; it is not that command's answer.
        ok = modem_.SendCommand(FrameCommand(text), answer, DevConst::AnswerOk, attempts, timeoutMs,
                                log && !IsSecretCommand(text), LateReplyTo(text));
    } catch (const std::exception& e) {
        // The third error answer in a row ends the session too: the unit refused it.
        if (keep)
            Note(text, HoldsError(answer) ? TJournalEntry::Refused : TJournalEntry::LineFailed,
                 e.what());
        throw;
    }
    if (keep) {
        TJournalEntry::TOutcome outcome = TJournalEntry::Answered;
        if (!ok)
            outcome = modem_.Aborted()     ? TJournalEntry::Stopped
                      : HoldsError(answer) ? TJournalEntry::Refused
                                           : TJournalEntry::NoAnswer;
        Note(text, outcome, {});
    }
    return ok;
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

bool TDevTarvik::SendRaw(const std::string& text, std::string& answer, bool log) {
    return Exchange(text, answer, DevConst::RawAttempts, DevConst::RawTimeoutMs, log);
}

bool TDevTarvik::SendRawLong(const std::string& text, std::string& answer, bool log) {
    return Exchange(text, answer, DevConst::RawAttempts, DevConst::RawLongTimeoutMs, log);
}
