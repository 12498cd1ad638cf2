// The send variants of the command channel: every exchange with the unit
// goes through one of them.
#include "device/DevTarvik.h"

#include "device/DevConstants.h"

TDevTarvik::TDevTarvik(TModemWorker& modem) : modem_(modem) {}

bool TDevTarvik::Exchange(const std::string& text, std::string& answer, int attempts, int timeoutMs,
                          bool log, const TModemWorker::TLateReply& isLate) {
    if (cancelled_ && cancelled_())
        throw ECommandCancelled();
    // A reply that comes after its command's wait has ended lands in the wait
    // of a later one; it is not that command's answer.
    TModemWorker::TLateReply late = LateReplyTo(text);
    if (isLate)
        late = [own = std::move(late), isLate](const std::string& reply) {
            return own(reply) || isLate(reply);
        };
    const bool ok = modem_.SendCommand(FrameCommand(text), answer, DevConst::AnswerOk, attempts,
                                       timeoutMs, log && !IsSecretCommand(text), late);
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
