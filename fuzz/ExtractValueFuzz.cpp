// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any answer text through the extraction and every value decoder: nothing may
// crash or read past the text, and the extracted value is a trimmed piece of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/DevTarvik.h"
#include "device/EventCodecs.h"
#include "device/ParamCodecs.h"
#include "device/ValueCodec.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);

    const std::string value = TDevTarvik::ExtractValue(answer);
    Check(value.size() <= answer.size());
    Check(answer.find(value) != std::string::npos);
    if (!value.empty()) {
        Check(!IsBlank(value.front()) && !IsBlank(value.back()));
    }

    int number = 0;
    if (ParseHex(value, number)) {
        Check(!value.empty() &&
              value.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos);
    }
    if (ParseDecimal(value, number)) {
        Check(std::to_string(number) == value || value[0] == '+' || value[0] == '0' ||
              value.rfind("-0", 0) == 0);
    }
    bool on = false;
    if (ParseOnOff(value, on))
        Check(value.size() == 2);
    ParseZeroIsOn(value, on);

    TDispatcher disp;
    DecodeDisp(value, disp);
    DecodeTimegpres(value, number);
    THistoryEvents history;
    DecodeZact(value, history);
    TFlagEvents flags;
    if (DecodeFlagact(value, flags))
        Check(flags.mode >= 1 && flags.mode <= 256);
    TAlarmLogic logic;
    if (DecodeAllogic(value, logic)) {
        Check(logic.code1 >= 0 && logic.code1 < 8 && logic.code2 >= 0 && logic.code2 < 8);
        const std::string name = AlarmChannelName(AlarmChannelIndexOfCode(logic.code1));
        Check(!name.empty());
    }
    DecodePresstime(value, number);
    if (DecodePeriod(value, number))
        MinutesToPeriod(number);
    const int item = DecodeActivetime(value);
    Check(item >= -1 && item < 4);
    DecodeActivegsm(value, number);
    const int button = SleepButtonOfAnswer(value);
    Check(button >= 0 && button < 4);
    TRaisedFlags raised;
    DecodeRaisedFlags(value, raised);

    // The raw answer as a history line: address part and record part.
    TDevTarvik::RecordChecksumOk(static_cast<int>(size), answer);
    TDevTarvik::IsSecretCommand(answer);
    return 0;
}
