// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter catalogue, event flags and modes: one exchange per command
// and direction, with the encodings of EventCodecs / ParamCodecs / ValueCodec.
#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

// Turns typed parameter values into command text for the unit and its answers back into values,
// one exchange per call. Reads send a bare command name through QueryValue; text parameters come
// back as received, the others pass through QueryAs and a decoder. Writes append the encoded value
// to the command name and go out by one of two routes: SendSetting, or SendAsQuery, which fetches
// an answer as a read does. Free text goes through SendText, which checks it first. A false result
// alone does not tell a refused value from a failed exchange.
std::string Name(const char* command) {
    return command;
}

// Digits count from 0, so a count of 2 accepts 0 and 1 only.
bool ValidDigit(int digit, int count) {
    return digit >= 0 && digit < count;
}

// A query whose extracted answer goes through `decode`; an answer that does
// not convert fails the read and leaves `out` as it was.
template <class T>
bool QueryAs(TDevTarvik& dev, const std::string& text, T& out,
             bool (*decode)(const std::string&, T&)) {
    // The answer stays local, and decode runs only after a successful query, so a failed exchange
    // never reaches the decoder.
    std::string answer;
    return dev.QueryValue(text, answer) && decode(answer, out);
}

}  // namespace

// For commands sent through the query route whose answer text is of no interest. True means that
// QueryValue succeeded; what the unit answered is dropped unseen.
bool TDevTarvik::SendAsQuery(const std::string& text) {
    std::string answer;
    return QueryValue(text, answer);
}

// Only the text is checked, not the name, so callers must build the name from known commands and
// checked digits. A refused text returns false before anything is sent.
bool TDevTarvik::SendText(const std::string& name, const std::string& text) {
    if (!IsSafeTextValue(text))
        return false;
    return SendSetting(name + text);
}

// ---- Identification and link ----

bool TDevTarvik::ReadVersion(std::string& version) {
    return QueryValue(DevCmd::Version, version);
}
bool TDevTarvik::ReadTypepan(std::string& answer) {
    return QueryValue(DevCmd::HardwareType, answer);
}
bool TDevTarvik::ReadImei(std::string& imei) {
    return QueryValue(DevCmd::Imei, imei);
}

bool TDevTarvik::CableConnect() {
    return SendAsQuery(DevCmd::CableConnect);
}
bool TDevTarvik::CableDisconnect() {
    return SendAsQuery(DevCmd::CableDisconnect);
}

// ---- Common page ----

bool TDevTarvik::ReadObject(int& number) {
    return QueryAs(*this, DevCmd::Object, number, ParseDecimal);
}
// The object number is decimal in both directions, unlike the coordinates below, which are
// hexadecimal.
bool TDevTarvik::WriteObject(int number) {
    return SendSetting(Name(DevCmd::Object) + DecimalText(number, DevConst::ObjectDigits));
}

bool TDevTarvik::ReadLatit(int& value) {
    return QueryAs(*this, DevCmd::Latit, value, ParseHex);
}
bool TDevTarvik::WriteLatit(int value) {
    return SendSetting(Name(DevCmd::Latit) + HexText(value, DevConst::CoordinateDigits));
}

bool TDevTarvik::ReadLongit(int& value) {
    return QueryAs(*this, DevCmd::Longit, value, ParseHex);
}
bool TDevTarvik::WriteLongit(int value) {
    return SendSetting(Name(DevCmd::Longit) + HexText(value, DevConst::CoordinateDigits));
}

bool TDevTarvik::ReadTimefix(int& value) {
    return QueryAs(*this, DevCmd::Timefix, value, ParseHex);
}
bool TDevTarvik::WriteTimefix(int value) {
    return SendSetting(Name(DevCmd::Timefix) + HexText(value, DevConst::ByteDigits));
}

bool TDevTarvik::ReadTurn(bool& on) {
    return QueryAs(*this, DevCmd::Turn, on, ParseOnOff);
}
bool TDevTarvik::WriteTurn(bool on) {
    return SendSetting(Name(DevCmd::Turn) + OnOffText(on));
}

bool TDevTarvik::ReadFixtrid(bool& on) {
    return QueryAs(*this, DevCmd::Fixtrid, on, ParseOnOff);
}
bool TDevTarvik::WriteFixtrid(bool on) {
    return SendSetting(Name(DevCmd::Fixtrid) + OnOffText(on));
}

// ---- GPRS page ----

bool TDevTarvik::ReadGprsena(bool& on) {
    // The answer is decoded by ParseZeroIsOn, not by the ParseOnOff that ReadTurn uses, although
    // both writes share OnOffText. Swapping the decoder would change what a read reports.
    return QueryAs(*this, DevCmd::Gprsena, on, ParseZeroIsOn);
}
bool TDevTarvik::WriteGprsena(bool on) {
    return SendSetting(Name(DevCmd::Gprsena) + OnOffText(on));
}

bool TDevTarvik::ReadGphone(std::string& text) {
    return QueryValue(DevCmd::Gphone, text);
}
bool TDevTarvik::WriteGphone(const std::string& text) {
    return SendText(DevCmd::Gphone, text);
}

bool TDevTarvik::ReadGapn(std::string& text) {
    return QueryValue(DevCmd::Gapn, text);
}
bool TDevTarvik::WriteGapn(const std::string& text) {
    return SendText(DevCmd::Gapn, text);
}

bool TDevTarvik::ReadGprsname(std::string& text) {
    return QueryValue(DevCmd::Gprsname, text);
}
bool TDevTarvik::WriteGprsname(const std::string& text) {
    return SendText(DevCmd::Gprsname, text);
}

bool TDevTarvik::ReadGprspswd(std::string& text) {
    return QueryValue(DevCmd::Gprspswd, text);
}
bool TDevTarvik::WriteGprspswd(const std::string& text) {
    return SendText(DevCmd::Gprspswd, text);
}

bool TDevTarvik::ReadIPadr(std::string& text) {
    return QueryValue(DevCmd::IPadr, text);
}
// The result and the action have to be read together: true with Skip means that nothing was sent,
// while false with Send means that the text was refused by SendText or the exchange failed.
bool TDevTarvik::WriteIPadr(int serverNameMode, const std::string& text,
                            TServerAddressAction& action) {
    // Set before anything is sent, so the caller learns the decision whatever the exchange does.
    action = ServerAddressRule(serverNameMode, text);
    switch (action) {
        case TServerAddressAction::Send:
            return SendText(DevCmd::IPadr, text);
        case TServerAddressAction::Refuse:
            return false;
        // Skip leaves the switch for the final return: leaving the address alone counts as
        // success.
        case TServerAddressAction::Skip:
            break;
    }
    return true;
}

bool TDevTarvik::ReadIPport(int& port) {
    return QueryAs(*this, DevCmd::IPport, port, ParseDecimal);
}
bool TDevTarvik::WriteIPport(int port) {
    // Plain decimal without padding: port 80 goes out as "80".
    return SendSetting(Name(DevCmd::IPport) + std::to_string(port));
}

bool TDevTarvik::ReadServpswd(std::string& text) {
    return QueryValue(DevCmd::Servpswd, text);
}
bool TDevTarvik::WriteServpswd(const std::string& text) {
    return SendText(DevCmd::Servpswd, text);
}

// The value is an item index, not a time; DecodeTimegpres and EncodeTimegpres translate between
// the index and the text on the wire.
bool TDevTarvik::ReadTimegpres(int& itemIndex) {
    return QueryAs(*this, DevCmd::Timegpres, itemIndex, DecodeTimegpres);
}
bool TDevTarvik::WriteTimegpres(int itemIndex) {
    return SendSetting(Name(DevCmd::Timegpres) + EncodeTimegpres(itemIndex));
}

// ---- Engineering phones page ----

bool TDevTarvik::ReadEnaing(bool& on) {
    return QueryAs(*this, DevCmd::Enaing, on, ParseZeroIsOn);
}
bool TDevTarvik::WriteEnaing(bool on) {
    return SendSetting(Name(DevCmd::Enaing) + OnOffText(on));
}

bool TDevTarvik::ReadIng(int digit, std::string& number) {
    // Cleared before the digit check, so a bad digit leaves an empty number and not one from an
    // earlier call.
    number.clear();
    if (!ValidDigit(digit, DevConst::EngineeringPhoneCount))
        return false;
    // The digit is part of the command name: digit 2 queries the name followed by "2".
    return QueryValue(Name(DevCmd::Ing) + std::to_string(digit), number);
}
bool TDevTarvik::WriteIng(int digit, const std::string& number) {
    if (!ValidDigit(digit, DevConst::EngineeringPhoneCount))
        return false;
    // The number is encoded first, so the check in SendText applies to the text that really goes
    // out.
    return SendText(Name(DevCmd::Ing) + std::to_string(digit), EncodeEngineeringPhone(number));
}

bool TDevTarvik::ReadDisp(TDispatcher& disp) {
    return QueryAs(*this, DevCmd::Disp, disp, DecodeDisp);
}
// The whole dispatcher structure goes out as one value, so a caller changing one field must fill
// in the others too.
bool TDevTarvik::WriteDisp(const TDispatcher& disp) {
    return SendSetting(Name(DevCmd::Disp) + EncodeDisp(disp));
}

// ---- Events page, flags and modes ----

bool TDevTarvik::ReadZact(THistoryEvents& events) {
    return QueryAs(*this, DevCmd::Zact, events, DecodeZact);
}
bool TDevTarvik::WriteZact(const THistoryEvents& events) {
    return SendSetting(Name(DevCmd::Zact) + EncodeZact(events));
}

bool TDevTarvik::ReadFlagact(TFlagEvents& events) {
    return QueryAs(*this, DevCmd::Flagact, events, DecodeFlagact);
}
bool TDevTarvik::WriteFlagact(const TFlagEvents& events, bool batteryFlagSupported) {
    std::string value;
    // Encoding fails for a mode outside 1..5, and returning here keeps a half-built command off
    // the line.
    if (!EncodeFlagact(events, batteryFlagSupported, value))
        return false;
    return SendSetting(Name(DevCmd::Flagact) + value);
}

bool TDevTarvik::ReadAlphon(int phone, std::string& number) {
    number.clear();
    // Two alarm phones, 0 and 1. AlarmPhoneCommand does no range check of its own, so this test
    // must come before it.
    if (!ValidDigit(phone, 2))
        return false;
    return QueryValue(AlarmPhoneCommand(phone), number);
}
bool TDevTarvik::WriteAlphon(int phone, const std::string& number) {
    if (!ValidDigit(phone, 2))
        return false;
    return SendText(AlarmPhoneCommand(phone), number);
}

bool TDevTarvik::ReadAllogic(TAlarmLogic& logic) {
    return QueryAs(*this, DevCmd::Allogic, logic, DecodeAllogic);
}
bool TDevTarvik::WriteAllogic(const TAlarmLogic& logic) {
    return SendSetting(Name(DevCmd::Allogic) + EncodeAllogic(logic));
}

bool TDevTarvik::ReadPresstime(int& itemIndex) {
    return QueryAs(*this, DevCmd::Presstime, itemIndex, DecodePresstime);
}
bool TDevTarvik::WritePresstime(int itemIndex) {
    return SendSetting(Name(DevCmd::Presstime) + EncodePresstime(itemIndex));
}

bool TDevTarvik::ReadPeriodgsm(int& minutes) {
    return QueryAs(*this, DevCmd::Periodgsm, minutes, DecodePeriod);
}
// Takes the wide type that PeriodToMinutes returns, while the read gives an int. It goes out as a
// query, unlike the on/off settings.
bool TDevTarvik::WritePeriodgsm(long long minutes) {
    return SendAsQuery(Name(DevCmd::Periodgsm) + EncodePeriod(minutes));
}

bool TDevTarvik::ReadPeriodgps(int& minutes) {
    return QueryAs(*this, DevCmd::Periodgps, minutes, DecodePeriod);
}
bool TDevTarvik::WritePeriodgps(long long minutes) {
    return SendAsQuery(Name(DevCmd::Periodgps) + EncodePeriod(minutes));
}

// Does without QueryAs because DecodeActivetime returns the index itself and has no failure
// result. Only a failed query gives false, so callers must look for -1 themselves.
bool TDevTarvik::ReadActivetime(int& itemIndex) {
    std::string answer;
    if (!QueryValue(DevCmd::Activetime, answer))
        return false;
    itemIndex = DecodeActivetime(answer);
    return true;
}
bool TDevTarvik::WriteActivetime(int itemIndex) {
    // For an index outside the list the encoder returns empty text, and the command becomes the
    // bare name, the same text that ReadActivetime sends. True then does not mean that a setting
    // was made.
    return SendAsQuery(Name(DevCmd::Activetime) + EncodeActivetime(itemIndex));
}

// Minutes on this side, seconds on the wire; the codec converts, so callers must not scale the
// value again.
bool TDevTarvik::ReadActivegsm(int& minutes) {
    return QueryAs(*this, DevCmd::Activegsm, minutes, DecodeActivegsm);
}
bool TDevTarvik::WriteActivegsm(int minutes) {
    return SendAsQuery(Name(DevCmd::Activegsm) + EncodeActivegsm(minutes));
}

bool TDevTarvik::ReadGprssms(bool& on) {
    return QueryAs(*this, DevCmd::Gprssms, on, ParseOnOff);
}
bool TDevTarvik::WriteGprssms(bool on) {
    return SendSetting(Name(DevCmd::Gprssms) + OnOffText(on));
}

// Hands over the raw answer; SleepButtonOfAnswer turns such text into a button index.
bool TDevTarvik::ReadDontsleep(std::string& code) {
    return QueryValue(DevCmd::Dontsleep, code);
}
bool TDevTarvik::WriteSleepMode(bool down00, bool down0F, bool downFF, bool downF0) {
    // With no button down the encoder gives empty text, so this sends the same bare name as
    // ReadDontsleep.
    return SendAsQuery(Name(DevCmd::Dontsleep) + EncodeSleepMode(down00, down0F, downFF, downF0));
}

// Sends only the query for the flags; clearing them is a command of its own, in ResetFlags.
bool TDevTarvik::ReadMflag(TRaisedFlags& flags) {
    return QueryAs(*this, DevCmd::ReadFlags, flags, DecodeRaisedFlags);
}

bool TDevTarvik::ResetFlags() {
    return SendSetting(DevCmd::ClearFlags);
}

bool TDevTarvik::PollGps() {
    // True says only that the query succeeded; the answer is dropped, so no position comes back
    // from here.
    return SendAsQuery(DevCmd::PollGps);
}
