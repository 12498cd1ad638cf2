// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ModemWorker.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "link/ComPortWorker.h"
#include "link/XComDrv.h"

namespace {

constexpr int kPollMs = 50;
constexpr int kAttemptPauseMs = 10;
const std::string kCrLf = "\r\n";

// Case folding of Latin letters only: the answers may carry Cyrillic bytes.
std::string LowerLatin(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The lines of an answer as they have arrived: where each begins and ends,
// and whether its line end has come yet.
struct TLine {
    std::size_t begin;
    std::size_t end;
    bool ended;
};

std::vector<TLine> Lines(const std::string& text) {
    std::vector<TLine> out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsLineBreak(text[i]))
            continue;
        if (i > begin)
            out.push_back({begin, i, i < text.size()});
        begin = i + 1;
    }
    return out;
}

std::string LineText(const std::string& text, const TLine& line) {
    return Trim(text.substr(line.begin, line.end - line.begin));
}

// The first line, when it is the echo of the line sent (or as much of it as
// has come): it holds the value written, which is no part of the reply.
std::size_t FirstReplyLine(const std::string& text, const std::vector<TLine>& lines,
                           const std::string& echo) {
    if (echo.empty() || lines.empty())
        return 0;
    const std::string first = LineText(text, lines[0]);
    const bool echoed = lines[0].ended ? first == echo : echo.compare(0, first.size(), first) == 0;
    return echoed ? 1 : 0;
}

// Where the first reply in `text` ends, just after its "OK", and whether it
// surely ends there. A reply ends at a line that is "OK" alone (a value
// line "GAPN>NET.OKTEL" or "gprspswd>abOK" before it notwithstanding), or,
// as an answer on one line, at the "OK" that ends its line. A value line
// ("name>...OK") that nothing has followed yet may be either a whole answer
// on one line or a value ending in "OK" whose "OK" line is still to come:
// its end is not sure.
struct TReplyEnd {
    std::size_t at = std::string::npos;
    bool sure = false;
};

TReplyEnd FirstOkReplyEnd(const std::string& text, const std::string& echo) {
    const std::vector<TLine> lines = Lines(text);
    auto isOk = [&](const TLine& l) { return LowerLatin(LineText(text, l)) == "ok"; };
    auto endsInOk = [&](const TLine& l) {
        const std::string t = LowerLatin(LineText(text, l));
        return t.size() >= 2 && t.compare(t.size() - 2, 2, "ok") == 0;
    };
    // Just after the "OK" that ends line l.
    auto okEnd = [&](const TLine& l) {
        std::size_t e = l.end;
        while (e > l.begin && static_cast<unsigned char>(text[e - 1]) <= ' ')
            --e;
        return e;
    };
    for (std::size_t i = FirstReplyLine(text, lines, echo); i < lines.size(); ++i) {
        const TLine& line = lines[i];
        if (LineText(text, line).empty())
            continue;
        if (isOk(line))
            return {okEnd(line), true};
        if (!endsInOk(line))
            continue;
        const bool value =
            text.substr(line.begin, line.end - line.begin).find('>') != std::string::npos;
        std::size_t next = i + 1;
        while (next < lines.size() && LineText(text, lines[next]).empty())
            ++next;
        if (next == lines.size())
            return {okEnd(line), !value};
        if (isOk(lines[next]))
            return {okEnd(lines[next]), true};
        // "O" may yet become "OK".
        const std::string after = LowerLatin(LineText(text, lines[next]));
        if (!lines[next].ended && std::string("ok").compare(0, after.size(), after) == 0)
            return {okEnd(line), !value};
        return {okEnd(line), true};
    }
    return {};
}

struct FailureWord {
    const char* word;
    const char* message;
};

constexpr FailureWord kFailureWords[] = {
    {"busy", "ОШИБКА! Линия занята(BUSY)!"},
    {"no carrier", "ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!"},
    {"no dialtone", "ОШИБКА! Нет сигнала в линии(NO DIALTONE)!"},
    {"disconnect", "ОШИБКА! Обрыв Соединения(DISCONNECT)!"},
    {"no answer", "ОШИБКА! Нет ответа(NO ANSWER)!"},
};

}  // namespace

TModemWorker::TModemWorker(TComPortWorker* port, bool ownsPort, TLogWriter* log,
                           std::string phoneNumber, bool waitRegistration)
    : port_(port),
      ownsPort_(ownsPort),
      log_(log),
      phoneNumber_(std::move(phoneNumber)),
      waitRegistration_(waitRegistration) {}

TModemWorker::~TModemWorker() {
    // Closing the port raises nothing, so there is no error to swallow.
    if (ownsPort_)
        delete port_;
}

bool TModemWorker::SendCommand(const std::string& text, std::string& answer,
                               const std::string& expected, int attempts, int timeoutMs,
                               bool logLines, const TLateReply& isLate, int silenceMs) {
    return Exchange(text + kCrLf, false, answer, expected.empty() ? kCrLf : expected, attempts,
                    timeoutMs, logLines, isLate, silenceMs);
}

bool TModemWorker::SendHexCommand(const std::string& hexText, std::string& answer,
                                  const std::string& expected, int attempts, int timeoutMs) {
    return Exchange(Trim(hexText) + " ", true, answer, expected, attempts, timeoutMs, true, {}, 0);
}

bool TModemWorker::Exchange(const std::string& line, bool hex, std::string& answer,
                            const std::string& expected, int attempts, int timeoutMs, bool logLines,
                            const TLateReply& isLate, int silenceMs) {
    answer.clear();
    lastTimedOut_ = false;
    lastRefused_ = false;
    lastSilent_ = false;
    int timedOut = 0;
    bool tried = false;
    bool received = false;
    // What a unit or modem that echoes sends first: the line without its end.
    const std::string echo = hex ? std::string() : Trim(line);
    for (int attempt = 1; attempt <= attempts && !Aborted(); ++attempt) {
        DrainInput();
        if (hex)
            port_->SendHex(line);
        else
            port_->SendText(line);
        if (logLines)
            Log("#Modem<-: " + line);
        tried = true;
        bool outOfTime = false;
        const bool matched = WaitAnswer(answer, timeoutMs, expected, hex, echo, logLines, isLate,
                                        silenceMs, outOfTime, received);
        if (outOfTime)
            ++timedOut;
        if (hex)
            answer = Trim(answer) + " ";
        if (logLines)
            Log("@Modem->: " + answer);
        if (matched)
            return true;
        SleepMs(kAttemptPauseMs);
    }
    lastTimedOut_ = attempts > 0 && timedOut == attempts;
    // An abort is not the far end's silence.
    lastSilent_ = tried && !received && !Aborted();
    return false;
}

bool TModemWorker::WaitAnswer(std::string& answer, int timeoutMs, const std::string& expected,
                              bool hex, const std::string& echo, bool logLines,
                              const TLateReply& isLate, int silenceMs, bool& timedOut,
                              bool& received) {
    // Only a hex wait has no word to wait for: it collects for the whole
    // time-out and then succeeds.
    answer.clear();
    timedOut = false;
    bool result = false;
    // A value line ending in "OK" that nothing has followed yet may be a
    // value holding "OK" whose reply goes on: it counts once no more bytes
    // have come for one poll. The size the answer had then; npos when none.
    std::size_t unsure = std::string::npos;
    const std::uint32_t start = MsClock();
    std::uint32_t lastByte = start;
    for (;;) {
        // What an aborted wait collected is no result, not even for a hex wait.
        if (Aborted())
            return false;
        // A long answer that has stopped coming ends as one out of time.
        const std::uint32_t now = MsClock();
        if (static_cast<std::int64_t>(now - start) > timeoutMs ||
            (silenceMs > 0 && static_cast<std::int64_t>(now - lastByte) > silenceMs)) {
            const bool complete = result || unsure != std::string::npos;
            timedOut = !complete;
            return complete;
        }
        std::string chunk;
        if (hex)
            port_->ReadHex(chunk);
        else
            port_->ReadText(chunk);
        if (!chunk.empty()) {
            received = true;
            lastByte = MsClock();
        }
        answer += chunk;
        CheckLineFailure(answer);
        if (CheckError(answer, echo))
            return result;
        if (expected.empty()) {
            result = true;
        } else {
            const TReplyState state = HoldsOwnReply(answer, expected, echo, logLines, isLate);
            if (state == TReplyState::Complete)
                return true;
            if (state == TReplyState::Unsure) {
                if (chunk.empty() && unsure == answer.size())
                    return true;
                unsure = answer.size();
            } else {
                unsure = std::string::npos;
            }
        }
        // Woken by the next bytes instead of a fixed tick, so an answer is
        // seen as soon as it is there; one slice stays short enough for an
        // abort to be noticed, and none runs past the time-out.
        std::int64_t left = timeoutMs - static_cast<std::int64_t>(MsClock() - start) + 1;
        if (silenceMs > 0)
            left = std::min<std::int64_t>(
                left, silenceMs - static_cast<std::int64_t>(MsClock() - lastByte) + 1);
        port_->WaitForData(static_cast<int>(std::min<std::int64_t>(left, kPollMs)));
    }
}

TModemWorker::TReplyState TModemWorker::HoldsOwnReply(std::string& answer,
                                                      const std::string& expected,
                                                      const std::string& echo, bool logLines,
                                                      const TLateReply& isLate) {
    const std::string word = LowerLatin(expected);
    for (;;) {
        TReplyEnd end;
        if (word == "ok") {
            end = FirstOkReplyEnd(answer, echo);
        } else {
            const std::size_t at = LowerLatin(answer).find(word);
            if (at != std::string::npos)
                end = {at + word.size(), true};
        }
        if (end.at == std::string::npos)
            return TReplyState::None;
        if (!isLate || !isLate(answer.substr(0, end.at)))
            return end.sure ? TReplyState::Complete : TReplyState::Unsure;
        // A late reply is taken off only once it surely is whole.
        if (!end.sure)
            return TReplyState::None;
        // The reply of a command whose wait ended before it came: it says
        // nothing about this one.
        if (logLines)
            Log("@Modem->: " + answer.substr(0, end.at));
        answer.erase(0, end.at);
    }
}

void TModemWorker::DrainInput() {
    if (Aborted())
        return;
    std::string scratch;
    port_->ReadText(scratch);
    // What arrived between two exchanges is dropped, but a failure it
    // announces is still reported.
    CheckLineFailure(scratch);
}

void TModemWorker::CheckLineFailure(const std::string& text) {
    const std::string lower = LowerLatin(text);
    for (const FailureWord& f : kFailureWords)
        if (lower.find(f.word) != std::string::npos)
            throw TModemException(f.message);
}

bool TModemWorker::CheckError(const std::string& text, const std::string& echo) {
    // "error" in a value ("gprsname>myERROR") or in the echo of the line
    // sent is no error answer.
    bool error = false;
    const std::vector<TLine> lines = Lines(text);
    for (std::size_t i = FirstReplyLine(text, lines, echo); i < lines.size() && !error; ++i) {
        const std::string line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        error = LowerLatin(line.substr(0, line.find('>'))).find("error") != std::string::npos;
    }
    if (!error) {
        errorCount_ = 0;
        return false;
    }
    lastRefused_ = true;
    if (++errorCount_ >= 3)
        throw TModemException("ОШИБКА! Слишком много ошибока от модема!");
    return true;
}

void TModemWorker::Log(const std::string& text) {
    if (log_)
        log_->WriteLine(text);
}

bool TModemWorker::ResetModem() {
    std::string answer;
    return SendCommand("ATZ", answer, "OK", 1, 4500, true);
}

bool TModemWorker::CheckModem() {
    std::string answer;
    return SendCommand("AT", answer, "OK", 2, 4500, true);
}

bool TModemWorker::SetDataBearer() {
    std::string answer;
    return SendCommand("AT+CBST=7,0,1", answer, "OK", 2, 4500, true);
}

bool TModemWorker::IsRegistered() {
    std::string answer;
    if (!SendCommand("AT+CREG?", answer, "OK", 3, 4500, true))
        return false;
    std::string compact;
    for (char c : answer)
        if (c != ' ')
            compact += c;
    compact = LowerLatin(compact);
    // Only the reply of report mode 0: registered at home (1) or roaming (5).
    return compact.find("+creg:0,1") != std::string::npos ||
           compact.find("+creg:0,5") != std::string::npos;
}

bool TModemWorker::Dial() {
    std::string answer;
    return SendCommand("ATD " + phoneNumber_, answer, "CONNECT", 1, 50000, true);
}

bool TModemWorker::HangUp() {
    std::string answer;
    return SendCommand("ATH", answer, "OK", 2, 4500, true);
}

bool TModemWorker::EscapeOnline() {
    if (Aborted())
        return false;
    DrainInput();
    port_->SendText("+++");
    SleepMs(50);
    return true;
}

bool TModemWorker::SleepUnlessAborted(int ms) {
    // Sliced so that an abort ends the pause within one poll.
    const std::uint32_t start = MsClock();
    while (!Aborted()) {
        const std::int64_t left = ms - static_cast<std::int64_t>(MsClock() - start);
        if (left <= 0)
            return true;
        SleepMs(static_cast<int>(std::min<std::int64_t>(left, kPollMs)));
    }
    return false;
}

void TModemWorker::PulseRTS() {
    if (Aborted())
        return;
    port_->ClrRTS();
    SleepUnlessAborted(1000);
    if (Aborted())
        return;
    port_->SetRTS();
    SleepUnlessAborted(5000);
}

void TModemWorker::DropRTS() {
    port_->ClrRTS();
}
