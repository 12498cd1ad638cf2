// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ParamCodecs.h"

#include <climits>

#include "device/DevConstants.h"
#include "device/ValueCodec.h"

// Converts a few settings between program values and the texts exchanged with the unit, and
// decides which server address texts may be written. The numeric settings go through HexText and
// ParseHex. A decoder returns false before it touches its output, so the caller's value survives
// an answer that does not convert.
std::string EncodeTimegpres(int itemIndex) {
    return HexText(static_cast<long long>(itemIndex) + DevConst::TimegpresOffset,
                   DevConst::ByteDigits);
}

bool DecodeTimegpres(const std::string& answer, int& itemIndex) {
    int value = 0;
    // A wild answer must not wrap the index round.
    if (!ParseHex(answer, value) || value < INT_MIN + DevConst::TimegpresOffset)
        return false;
    // No list length is checked here: with an offset of 10, the value 15 gives index 5 and the
    // value 3 gives -7.
    itemIndex = value - DevConst::TimegpresOffset;
    return true;
}

std::string EncodeDisp(const TDispatcher& disp) {
    switch (disp.kind) {
        case TDispatcher::AlwaysOn:
            return HexText(DevConst::DispAlwaysOn, DevConst::ByteDigits);
        case TDispatcher::Off:
            return HexText(DevConst::DispOff, DevConst::ByteDigits);
        case TDispatcher::OnTime:
            break;
    }
    // Minutes share one number range with the two marker values, so minutes of 0 or 255 would
    // decode as always on or off.
    return HexText(disp.minutes, DevConst::ByteDigits);
}

bool DecodeDisp(const std::string& answer, TDispatcher& disp) {
    int value = 0;
    if (!ParseHex(answer, value))
        return false;
    if (value == DevConst::DispAlwaysOn) {
        disp = {TDispatcher::AlwaysOn, 0};
    } else if (value == DevConst::DispOff) {
        disp = {TDispatcher::Off, 0};
    } else {
        disp = {TDispatcher::OnTime, value};
    }
    return true;
}

std::string EncodeEngineeringPhone(const std::string& number) {
    return number.empty() ? " " : number;
}

TServerAddressAction ServerAddressRule(int serverNameMode, const std::string& text) {
    switch (serverNameMode) {
        case 0:
            for (char c : text) {
                if ((c < '0' || c > '9') && c != '.')
                    return TServerAddressAction::Refuse;
            }
            return TServerAddressAction::Send;
        case 1:
            return TServerAddressAction::Send;
        default:
            return TServerAddressAction::Skip;
    }
}

std::string ServerAddressWarning(const std::string& text) {
    return "Ваш модем не поддерживает имя сервера в виде " + text +
           "\r\nЗначение не было записано!!!";
}

bool IsSafeTextValue(const std::string& text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, so
        // Cyrillic text would be refused without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}
