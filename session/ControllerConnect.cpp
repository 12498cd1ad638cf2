// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The connection sequence: modem set-up and dial (or the cable greeting),
// version and shell checks, operating mode, hardware type.
#include "device/VersionCodec.h"
#include "session/Controller.h"
#include "session/Targets.h"

// Brings up a session, by cable greeting when no phone number is set and by modem dialling
// otherwise, then checks the version and shell and reads the operating mode and hardware type.
// Connect drives the other methods in that order, since the build number that CheckVersion stores
// decides which later queries are made. Failures come back as false, with ConnectFailedAt naming
// the step for those that did not throw and ConnectError holding the text of a caught exception.
// The worker thread enters its command loop only when the result is true.
bool TController::Connect() {
    HardwareVariant = 0;
    FlashType = 0;
    CurrentMode = 0;
    CurrentSleepCode.clear();
    bool result = false;
    CableSession.store(false);
    ConnectFailedAt.clear();

    try {
        modem_.PulseRTS();
        if (modem_.PhoneNumber().empty()) {
            result = device_->CableConnect();
            if (!result)
                ConnectFailedAt = "CABLE CONNECT";
            // Reached even when the greeting returned false, but not when it threw. TMainThread
            // reads this flag to decide whether a "CABLE DISCONNECT" is due.
            CableSession.store(true);
        } else {
            // Aborted is checked again between the modem steps, so a stop during set-up returns
            // before the next one starts.
            if (Aborted.load())
                return false;
            Status("Инициализация модема: ATZ");
            modem_.ResetModem();
            if (Aborted.load())
                return false;
            Status("Инициализация модема: AT");
            modem_.CheckModem();
            modem_.SetDataBearer();
            if (Aborted.load())
                return false;
            if (modem_.WaitRegistration()) {
                Status("Ожидания регистрации в сети: AT+CREG");
                // No overall limit: the user ends the wait with "Отмена".
                while (!modem_.IsRegistered() && !Aborted.load())
                    SleepUnlessAborted(50);
            }
            if (Aborted.load())
                return false;
            Status("Набор номера: " + modem_.PhoneNumber());
            SleepUnlessAborted(5000);
            result = modem_.Dial();
            if (!result)
                ConnectFailedAt = "ATD " + modem_.PhoneNumber();
        }

        if (result) {
            Status("Проверяем версию");
            result = CheckVersion();
            if (!result) {
                ConnectFailedAt = "v";
                Status("Неверная версия устройства");
            } else {
                Status("Проверка оболочки");
                if (ShellVersion != 600) {
                    Log("Несовместимая оболочка");
                    // These clicks go through the output queue. Returning true here skips the mode
                    // and hardware reads and the resume bookkeeping below.
                    output_.PutText(t3target::SplashOk, t3verb::Click);
                    output_.PutText(t3target::Disconnect, t3verb::Click);
                    return true;
                }
                // Builds below 58 are not asked for a mode: CurrentMode stays 0, the GPS poll is
                // skipped and the connection still counts as good.
                if (BuildNumber >= 58) {
                    result = ReadModeAndSleep();
                    if (result && CurrentMode == 5) {
                        result = PollGps();
                        if (!result)
                            ConnectFailedAt = "PGPS";
                    }
                }
                if (result) {
                    ReadHardwareType();
                    output_.PutText(t3target::SplashOk, t3verb::Click);
                    SleepUnlessAborted(100);
                }
            }
        }
    } catch (const std::exception& e) {
        Log(std::string("Ошибка при подключении: ") + e.what());
        ConnectError = e.what();
        // Keeps the kind of failure beside its text, because the exception itself goes no further
        // than this handler.
        ConnectLineFailure = IsLineFailure(e);
        Status("Ошибка при подключении!");
        // The dialog stays open with the error; the session must not go on
        // as if it were usable.
        result = false;
    }

    // Resume bookkeeping of firmware writes: only dialled sessions may resume.
    if (window_.StatusPanelText(t3target::PanelPhone).empty()) {
        window_.FlashResume().Reset();
    } else if (result) {
        // A dialled session that failed leaves the resume record as it was.
        window_.FlashResume().Allowed = true;
    }
    return result;
}

// No answer or an unsupported version gives false, while a supported one that does not parse
// throws, quoting its last three characters. The members are set only after every check has
// passed.
bool TController::CheckVersion() {
    std::string version;
    if (!device_->ReadVersion(version))
        return false;
    if (!TDevTarvik::IsSupportedVersion(version))
        return false;
    int shell = -1;
    int build = -1;
    // Accepted, yet the build number is no number: a conversion error.
    if (!ParseVersion(version, shell, build))
        throw EConvertError("'" +
                            (version.size() >= 3 ? version.substr(version.size() - 3) : version) +
                            "' is not a valid integer value");
    ShellVersion = shell;
    BuildNumber = build;
    VersionText = version;
    output_.PutStatus(version, t3target::PanelVersion);
    return true;
}

// Returns nothing, so an unanswered query does not fail the connection; builds outside 63 to 255
// are not asked at all.
void TController::ReadHardwareType() {
    if (BuildNumber < 63 || BuildNumber > 255)
        return;
    std::string answer;
    THardwareType type;
    // An answer that does not decode leaves the hardware type as it was.
    if (device_->ReadTypepan(answer) && DecodeHardwareType(BuildNumber, answer, type)) {
        // Each part is copied only if the answer carried it; the others keep their earlier values.
        if (type.hasServerNameMode)
            ServerNameMode = static_cast<std::uint8_t>(type.serverNameMode);
        if (type.hasHardwareVariant)
            HardwareVariant = type.hardwareVariant;
        if (type.hasFlash) {
            FlashType = type.flashType;
            FlashName = type.FlashName();
            output_.PutStatus(FlashName, t3target::PanelFlash);
        }
    }
    // Asked whether or not the type answer decoded. DownloadHistory compares Imei with the key of
    // a started download to notice a different unit.
    if (HardwareTypeReadsImei(BuildNumber)) {
        std::string imei;
        if (device_->ReadImei(imei)) {
            Imei = imei;
            output_.PutStatus("IMEI: " + imei, t3target::PanelImei);
        }
    }
}

// Clears both values first, so a failure cannot leave those of an earlier session. If only the
// second query fails, CurrentMode already holds the new mode.
bool TController::ReadModeAndSleep() {
    CurrentMode = 0;
    CurrentSleepCode.clear();
    TFlagEvents events;
    if (!device_->ReadFlagact(events)) {
        ConnectFailedAt = "flagact";
        return false;
    }
    CurrentMode = events.mode;
    std::string sleep;
    if (!device_->ReadDontsleep(sleep)) {
        ConnectFailedAt = "dontsleep";
        return false;
    }
    CurrentSleepCode = sleep;
    return true;
}

bool TController::PollGps() {
    return device_->PollGps();
}
