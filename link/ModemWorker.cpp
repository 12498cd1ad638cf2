#include "link/ModemWorker.h"

#include <algorithm>
#include <chrono>
#include <thread>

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
    lastSilent_ = false;
    bool tried = false;
    bool received = false;
    for (int attempt = 1; attempt <= attempts && !Aborted(); ++attempt) {
        DrainInput();
        if (hex)
            port_->SendHex(line);
        else
            port_->SendText(line);
        if (logLines)
            Log("#Modem<-: " + line);
        tried = true;
        const bool matched =
            WaitAnswer(answer, timeoutMs, expected, hex, logLines, isLate, silenceMs, received);
        if (hex)
            answer = Trim(answer) + " ";
        if (logLines)
            Log("@Modem->: " + answer);
        if (matched)
            return true;
        SleepMs(kAttemptPauseMs);
    }
    // An abort is not the far end's silence.
    lastSilent_ = tried && !received && !Aborted();
    return false;
}

bool TModemWorker::WaitAnswer(std::string& answer, int timeoutMs, const std::string& expected,
                              bool hex, bool logLines, const TLateReply& isLate, int silenceMs,
                              bool& received) {
    // Only a hex wait has no word to wait for: it collects for the whole
    // time-out and then succeeds.
    answer.clear();
    bool result = false;
    const std::uint32_t start = MsClock();
    std::uint32_t lastByte = start;
    for (;;) {
        // What an aborted wait collected is no result, not even for a hex wait.
        if (Aborted())
            return false;
        const std::uint32_t now = MsClock();
        if (static_cast<std::int64_t>(now - start) > timeoutMs)
            return result;
        if (silenceMs > 0 && static_cast<std::int64_t>(now - lastByte) > silenceMs)
            return result;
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
        if (CheckError(answer))
            return result;
        if (expected.empty())
            result = true;
        else if (HoldsOwnReply(answer, expected, logLines, isLate))
            return true;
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

bool TModemWorker::HoldsOwnReply(std::string& answer, const std::string& expected, bool logLines,
                                 const TLateReply& isLate) {
    const std::string word = LowerLatin(expected);
    for (;;) {
        const std::size_t at = LowerLatin(answer).find(word);
        if (at == std::string::npos)
            return false;
        const std::size_t end = at + word.size();
        if (!isLate || !isLate(answer.substr(0, end)))
            return true;
        // The reply of a command whose wait ended before it came: it says
        // nothing about this one.
        if (logLines)
            Log("@Modem->: " + answer.substr(0, end));
        answer.erase(0, end);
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

bool TModemWorker::CheckError(const std::string& text) {
    if (LowerLatin(text).find("error") == std::string::npos) {
        errorCount_ = 0;
        return false;
    }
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
