#pragma once

#include <string>
#include <vector>

#include "link/ModemWorker.h"

// The unit's command language: frames command lines, sends them through the
// modem engine, extracts and converts the answers. One per connection.
//
// Operations return a success flag and give values through out parameters;
// an answer that does not convert is a failed operation, not an error.
// TModemException / EDeviceError from the line pass through unchanged.
class TDevTarvik {
public:
    explicit TDevTarvik(TModemWorker& modem);

    TModemWorker& Modem() { return modem_; }

    // ---- Command channel (DevTarvik.cpp) ----
    static std::string FrameCommand(const std::string& text);
    static std::string ExtractValue(const std::string& answer);
    static bool IsSupportedVersion(const std::string& version);
    static bool RecordChecksumOk(int address, const std::string& record);

    bool QueryValue(const std::string& text, std::string& value);
    bool QueryValueTimed(const std::string& text, std::string& answer, bool extract, int timeoutMs);
    bool SendSetting(const std::string& text);
    bool SendRaw(const std::string& text, std::string& answer, bool log);
    bool SendRawLong(const std::string& text, std::string& answer, bool log);

    // Record cache: lines "AAAA>record" of every history record read so far.
    bool CachedIndex(int address, int& index) const;
    void DropCached(int address);
    const std::vector<std::string>& RecordCache() const { return cache_; }

    // ---- Parameter catalogue, flags and modes (DevTarvikParams.cpp) ----
    // (declared by the catalogue work)

    // ---- History memory (DevTarvikHistory.cpp) ----
    // (declared by the history work)

    // ---- GPS receiver pass-through (DevTarvikGps.cpp) ----
    // (declared by the GPS work)

private:
    TModemWorker& modem_;
    std::vector<std::string> cache_;
};
