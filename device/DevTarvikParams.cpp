// The parameter catalogue, event flags and modes: one exchange per command
// and direction, with the encodings of EventCodecs / ParamCodecs / ValueCodec.
#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

std::string Name(const char* command) { return command; }

bool ValidDigit(int digit, int count) { return digit >= 0 && digit < count; }

}  // namespace

// ---- Decoding helpers ----

bool TDevTarvik::QueryHex(const std::string& text, int& value) {
    std::string answer;
    return QueryValue(text, answer) && ParseHex(answer, value);
}

bool TDevTarvik::QueryDecimal(const std::string& text, int& value) {
    std::string answer;
    return QueryValue(text, answer) && ParseDecimal(answer, value);
}

bool TDevTarvik::QueryOnOff(const std::string& text, bool& on) {
    std::string answer;
    return QueryValue(text, answer) && ParseOnOff(answer, on);
}

bool TDevTarvik::QueryZeroIsOn(const std::string& text, bool& on) {
    std::string answer;
    return QueryValue(text, answer) && ParseZeroIsOn(answer, on);
}

bool TDevTarvik::SendText(const std::string& name, const std::string& text) {
    if (!IsSafeTextValue(text)) return false;
    return SendSetting(name + text);
}

// ---- Identification and link ----

bool TDevTarvik::ReadVersion(std::string& version) { return QueryValue(DevCmd::Version, version); }
bool TDevTarvik::ReadTypepan(std::string& answer) { return QueryValue(DevCmd::HardwareType, answer); }
bool TDevTarvik::ReadImei(std::string& imei) { return QueryValue(DevCmd::Imei, imei); }

bool TDevTarvik::CableConnect() {
    std::string answer;
    return QueryValue(DevCmd::CableConnect, answer);
}

bool TDevTarvik::CableDisconnect() {
    std::string answer;
    return QueryValue(DevCmd::CableDisconnect, answer);
}

// ---- Common page ----

bool TDevTarvik::ReadObject(int& number) { return QueryDecimal(DevCmd::Object, number); }
bool TDevTarvik::WriteObject(int number) {
    return SendSetting(Name(DevCmd::Object) + DecimalText(number, DevConst::ObjectDigits));
}

bool TDevTarvik::ReadLatit(int& value) { return QueryHex(DevCmd::Latit, value); }
bool TDevTarvik::WriteLatit(int value) {
    return SendSetting(Name(DevCmd::Latit) + HexText(value, DevConst::CoordinateDigits));
}

bool TDevTarvik::ReadLongit(int& value) { return QueryHex(DevCmd::Longit, value); }
bool TDevTarvik::WriteLongit(int value) {
    return SendSetting(Name(DevCmd::Longit) + HexText(value, DevConst::CoordinateDigits));
}

bool TDevTarvik::ReadTimefix(int& value) { return QueryHex(DevCmd::Timefix, value); }
bool TDevTarvik::WriteTimefix(int value) {
    return SendSetting(Name(DevCmd::Timefix) + HexText(value, DevConst::ByteDigits));
}

bool TDevTarvik::ReadTurn(bool& on) { return QueryOnOff(DevCmd::Turn, on); }
bool TDevTarvik::WriteTurn(bool on) { return SendSetting(Name(DevCmd::Turn) + OnOffText(on)); }

bool TDevTarvik::ReadFixtrid(bool& on) { return QueryOnOff(DevCmd::Fixtrid, on); }
bool TDevTarvik::WriteFixtrid(bool on) { return SendSetting(Name(DevCmd::Fixtrid) + OnOffText(on)); }

// ---- GPRS page ----

bool TDevTarvik::ReadGprsena(bool& on) { return QueryZeroIsOn(DevCmd::Gprsena, on); }
bool TDevTarvik::WriteGprsena(bool on) { return SendSetting(Name(DevCmd::Gprsena) + OnOffText(on)); }

bool TDevTarvik::ReadGphone(std::string& text) { return QueryValue(DevCmd::Gphone, text); }
bool TDevTarvik::WriteGphone(const std::string& text) { return SendText(DevCmd::Gphone, text); }

bool TDevTarvik::ReadGapn(std::string& text) { return QueryValue(DevCmd::Gapn, text); }
bool TDevTarvik::WriteGapn(const std::string& text) { return SendText(DevCmd::Gapn, text); }

bool TDevTarvik::ReadGprsname(std::string& text) { return QueryValue(DevCmd::Gprsname, text); }
bool TDevTarvik::WriteGprsname(const std::string& text) { return SendText(DevCmd::Gprsname, text); }

bool TDevTarvik::ReadGprspswd(std::string& text) { return QueryValue(DevCmd::Gprspswd, text); }
bool TDevTarvik::WriteGprspswd(const std::string& text) { return SendText(DevCmd::Gprspswd, text); }

bool TDevTarvik::ReadIPadr(std::string& text) { return QueryValue(DevCmd::IPadr, text); }
bool TDevTarvik::WriteIPadr(int serverNameMode, const std::string& text, TServerAddressAction& action) {
    action = ServerAddressRule(serverNameMode, text);
    switch (action) {
        case TServerAddressAction::Send:
            return SendText(DevCmd::IPadr, text);
        case TServerAddressAction::Refuse:
            return false;
        case TServerAddressAction::Skip:
            break;
    }
    return true;
}

bool TDevTarvik::ReadIPport(int& port) { return QueryDecimal(DevCmd::IPport, port); }
bool TDevTarvik::WriteIPport(int port) { return SendSetting(Name(DevCmd::IPport) + std::to_string(port)); }

bool TDevTarvik::ReadServpswd(std::string& text) { return QueryValue(DevCmd::Servpswd, text); }
bool TDevTarvik::WriteServpswd(const std::string& text) { return SendText(DevCmd::Servpswd, text); }

bool TDevTarvik::ReadTimegpres(int& itemIndex) {
    std::string answer;
    return QueryValue(DevCmd::Timegpres, answer) && DecodeTimegpres(answer, itemIndex);
}
bool TDevTarvik::WriteTimegpres(int itemIndex) {
    return SendSetting(Name(DevCmd::Timegpres) + EncodeTimegpres(itemIndex));
}

// ---- Engineering phones page ----

bool TDevTarvik::ReadEnaing(bool& on) { return QueryZeroIsOn(DevCmd::Enaing, on); }
bool TDevTarvik::WriteEnaing(bool on) { return SendSetting(Name(DevCmd::Enaing) + OnOffText(on)); }

bool TDevTarvik::ReadIng(int digit, std::string& number) {
    number.clear();
    if (!ValidDigit(digit, DevConst::EngineeringPhoneCount)) return false;
    return QueryValue(Name(DevCmd::Ing) + std::to_string(digit), number);
}
bool TDevTarvik::WriteIng(int digit, const std::string& number) {
    if (!ValidDigit(digit, DevConst::EngineeringPhoneCount)) return false;
    return SendText(Name(DevCmd::Ing) + std::to_string(digit), EncodeEngineeringPhone(number));
}

bool TDevTarvik::ReadDisp(TDispatcher& disp) {
    std::string answer;
    return QueryValue(DevCmd::Disp, answer) && DecodeDisp(answer, disp);
}
bool TDevTarvik::WriteDisp(const TDispatcher& disp) { return SendSetting(Name(DevCmd::Disp) + EncodeDisp(disp)); }

// ---- Events page, flags and modes ----

bool TDevTarvik::ReadZact(THistoryEvents& events) {
    std::string answer;
    return QueryValue(DevCmd::Zact, answer) && DecodeZact(answer, events);
}
bool TDevTarvik::WriteZact(const THistoryEvents& events) {
    return SendSetting(Name(DevCmd::Zact) + EncodeZact(events));
}

bool TDevTarvik::ReadFlagact(TFlagEvents& events) {
    std::string answer;
    return QueryValue(DevCmd::Flagact, answer) && DecodeFlagact(answer, events);
}
bool TDevTarvik::WriteFlagact(const TFlagEvents& events, bool batteryFlagSupported) {
    std::string value;
    if (!EncodeFlagact(events, batteryFlagSupported, value)) return false;
    return SendSetting(Name(DevCmd::Flagact) + value);
}

bool TDevTarvik::ReadAlphon(int phone, std::string& number) {
    number.clear();
    if (!ValidDigit(phone, 2)) return false;
    return QueryValue(AlarmPhoneCommand(phone), number);
}
bool TDevTarvik::WriteAlphon(int phone, const std::string& number) {
    if (!ValidDigit(phone, 2)) return false;
    return SendText(AlarmPhoneCommand(phone), number);
}

bool TDevTarvik::ReadAllogic(TAlarmLogic& logic) {
    std::string answer;
    return QueryValue(DevCmd::Allogic, answer) && DecodeAllogic(answer, logic);
}
bool TDevTarvik::WriteAllogic(const TAlarmLogic& logic) {
    return SendSetting(Name(DevCmd::Allogic) + EncodeAllogic(logic));
}

bool TDevTarvik::ReadPresstime(int& itemIndex) {
    std::string answer;
    return QueryValue(DevCmd::Presstime, answer) && DecodePresstime(answer, itemIndex);
}
bool TDevTarvik::WritePresstime(int itemIndex) {
    return SendSetting(Name(DevCmd::Presstime) + EncodePresstime(itemIndex));
}

bool TDevTarvik::ReadPeriodgsm(int& minutes) {
    std::string answer;
    return QueryValue(DevCmd::Periodgsm, answer) && DecodePeriod(answer, minutes);
}
bool TDevTarvik::WritePeriodgsm(long long minutes) {
    std::string answer;
    return QueryValue(Name(DevCmd::Periodgsm) + EncodePeriod(minutes), answer);
}

bool TDevTarvik::ReadPeriodgps(int& minutes) {
    std::string answer;
    return QueryValue(DevCmd::Periodgps, answer) && DecodePeriod(answer, minutes);
}
bool TDevTarvik::WritePeriodgps(long long minutes) {
    std::string answer;
    return QueryValue(Name(DevCmd::Periodgps) + EncodePeriod(minutes), answer);
}

bool TDevTarvik::ReadActivetime(int& itemIndex) {
    std::string answer;
    if (!QueryValue(DevCmd::Activetime, answer)) return false;
    itemIndex = DecodeActivetime(answer);
    return true;
}
bool TDevTarvik::WriteActivetime(int itemIndex) {
    std::string answer;
    return QueryValue(Name(DevCmd::Activetime) + EncodeActivetime(itemIndex), answer);
}

bool TDevTarvik::ReadActivegsm(int& minutes) {
    std::string answer;
    return QueryValue(DevCmd::Activegsm, answer) && DecodeActivegsm(answer, minutes);
}
bool TDevTarvik::WriteActivegsm(int minutes) {
    std::string answer;
    return QueryValue(Name(DevCmd::Activegsm) + EncodeActivegsm(minutes), answer);
}

bool TDevTarvik::ReadGprssms(bool& on) { return QueryOnOff(DevCmd::Gprssms, on); }
bool TDevTarvik::WriteGprssms(bool on) { return SendSetting(Name(DevCmd::Gprssms) + OnOffText(on)); }

bool TDevTarvik::ReadDontsleep(std::string& code) { return QueryValue(DevCmd::Dontsleep, code); }
bool TDevTarvik::WriteSleepMode(bool down00, bool down0F, bool downFF, bool downF0) {
    std::string answer;
    return QueryValue(Name(DevCmd::Dontsleep) + EncodeSleepMode(down00, down0F, downFF, downF0), answer);
}

bool TDevTarvik::ReadMflag(TRaisedFlags& flags) {
    std::string answer;
    return QueryValue(DevCmd::ReadFlags, answer) && DecodeRaisedFlags(answer, flags);
}

bool TDevTarvik::ResetFlags() { return SendSetting(DevCmd::ClearFlags); }

bool TDevTarvik::PollGps() {
    std::string answer;
    return QueryValue(DevCmd::PollGps, answer);
}
