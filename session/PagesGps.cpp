// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS page's two commands: the receiver's almanac and ephemeris saved
// into a file, and such a file loaded into the receiver, both through the
// unit's pass-through.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "device/AlmanacFile.h"
#include "device/GpsTime.h"
#include "device/SirfFrame.h"
#include "session/Controller.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

namespace {

const char* const Page = t3target::PageGps;

TOutTarget G(const char* control) {
    return On(Page, control);
}

const char* const Buttons[] = {"btnSaveAlEp", "btnLoadAlEp", "RzBitBtn1", "RzBitBtn2"};

}  // namespace

namespace {

// Busy state and the page's four buttons around one GPS command; the
// buttons come back also when an error ends the command early.
class TGpsBusy {
  public:
    TGpsBusy(TController& c, TOutArray& out) : c_(c), out_(out) {
        c_.BeginBusy();
        for (const char* b : Buttons)
            out_.PutText(G(b), "false");
    }
    ~TGpsBusy() {
        c_.EndBusy();
        for (const char* b : Buttons)
            out_.PutText(G(b), "true");
    }
    TGpsBusy(const TGpsBusy&) = delete;
    TGpsBusy& operator=(const TGpsBusy&) = delete;

  private:
    TController& c_;
    TOutArray& out_;
};

// Runs the steps that may open the pass-through, then closes it, also when
// an error leaves the steps early, so the unit does not stay deaf to its
// command language. After an error the close's own failure changes nothing.
template <class Steps>
void WithPassThrough(TDevTarvik& dev, Steps steps) {
    try {
        steps();
    } catch (...) {
        try {
            dev.GpsAccessOff();
        } catch (const std::exception&) {
        }
        throw;
    }
    dev.GpsAccessOff();
}

}  // namespace

namespace {

// Satellites 1 to 32 without a line among the almanac lines read, as "17, 20".
std::string MissingSatellites(const std::vector<std::string>& almanac) {
    const std::string head = std::string(sirf::kAlmanacHead) + " ";
    std::vector<bool> present(sirf::kSatellites + 1, false);
    for (const auto& line : almanac) {
        unsigned s = 0;
        if (line.compare(0, head.size(), head) == 0 &&
            std::sscanf(line.c_str() + head.size(), "%2x", &s) == 1 && s >= 1 &&
            s <= static_cast<unsigned>(sirf::kSatellites))
            present[s] = true;
    }
    std::string missing;
    for (int s = 1; s <= sirf::kSatellites; ++s)
        if (!present[static_cast<std::size_t>(s)])
            missing += (missing.empty() ? "" : ", ") + std::to_string(s);
    return missing;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

// Stop aborts the controller and the line: what was collected since is not
// the receiver's whole answer.
bool TController::Interrupted() const {
    return Aborted.load() || modem_.Aborted();
}

void TController::SaveAlmanacEphemeris() {
    TGpsBusy busy(*this, output_);
    TDevTarvik& dev = Device();
    GpsFailure.clear();
    const std::string path = Values().Text(Page, "etSave");
    WithPassThrough(dev, [&] {
        if (dev.GpsAccessOn()) {
            dev.GpsToSirfBinary();
            TAlmanacFile file;
            std::string timeText, drift;
            // Lines 1 and 2 keep their places even without a clock answer,
            // so the frames always start at line 3.
            const bool clockOk = dev.GpsReadClock(timeText, drift);
            if (clockOk) {
                file.timeLine = ClockFileLine(timeText);
                file.driftLine = drift;
            }
            bool almanacOk = dev.GpsReadAlmanac(file.almanac);
            bool ephemerisOk = dev.GpsReadEphemeris(file.ephemeris);
            std::vector<std::string> missing;
            if (!clockOk)
                missing.push_back("время и уход часов приёмника");
            if (!almanacOk) {
                missing.push_back(file.almanac.empty()
                                      ? std::string("альманах")
                                      : "альманах спутников " + MissingSatellites(file.almanac));
            }
            if (!ephemerisOk)
                missing.push_back("эфемериды");
            std::string lost;
            for (const auto& m : missing)
                lost += (lost.empty() ? "" : ", ") + m;
            // Only a whole copy replaces a file: an interrupted or partial
            // read must not destroy a good one. Where there was no file,
            // what was read is still worth keeping.
            std::string error;
            if (Interrupted()) {
                GpsFailure = "Чтение альманахов и эфемерид прервано, файл " + path + " не записан";
                almanacOk = ephemerisOk = false;
            } else if (!missing.empty() && FileExists(path)) {
                GpsFailure = "Не получено от приёмника: " + lost + "; файл " + path +
                             " оставлен без изменений";
                almanacOk = ephemerisOk = false;
            } else if (!WriteAlmanacFile(path, file, error)) {
                GpsFailure = error;
                almanacOk = ephemerisOk = false;
            } else if (!missing.empty()) {
                GpsFailure =
                    "Не получено от приёмника: " + lost + "; файл " + path + " записан без этого";
            }
            MarkResult(G("Label1"), clockOk && almanacOk && ephemerisOk);
            dev.GpsToNmea();
        } else {
            GpsFailure = Interrupted()
                             ? "Чтение альманахов и эфемерид прервано, файл " + path + " не записан"
                             : std::string(
                                   "Устройство не открыло связь с приёмником GPS "
                                   "(GPSACCESS_ON), файл ") +
                                   path + " не записан";
            MarkResult(G("Label1"), false);
        }
    });
    if (!GpsFailure.empty())
        Log(GpsFailure);
}

void TController::LoadAlmanacEphemeris() {
    TGpsBusy busy(*this, output_);
    TDevTarvik& dev = Device();
    GpsFailure.clear();
    bool almanacOk = false;
    bool ephemerisOk = false;
    // The file is read and checked whole before anything is sent: lines are
    // taken by the kind of frame they hold, not by their place, and a
    // damaged one refuses the file.
    TAlmanacFile file;
    std::string error;
    if (!ReadAlmanacFile(Values().Text(Page, "etLoad"), file, error)) {
        GpsFailure = error;
    } else {
        WithPassThrough(dev, [&] {
            if (!dev.GpsAccessOn()) {
                GpsFailure = "Устройство не открыло связь с приёмником GPS (GPSACCESS_ON)";
                return;
            }
            dev.GpsToSirfBinary();
            const std::string drift = file.Drift();
            if (drift.empty()) {
                GpsFailure = "Строка 2 файла не уход часов приёмника (4 пары): ничего не загружено";
                return;
            }
            // The receiver gets the time of this computer's clock, not the file's.
            TGpsTime now;
            GpsTimeOf(static_cast<std::int64_t>(std::time(nullptr)), now);
            if (file.AlmanacComplete())
                almanacOk = dev.GpsWriteAlmanac(file.almanac);
            if (!file.ephemeris.empty())
                ephemerisOk = dev.GpsWriteEphemeris(file.ephemeris);
            dev.GpsInitDataSource(drift, GpsTowText(now), GpsWeekText(now));
            dev.GpsToNmea();
            std::string missing;
            if (!file.AlmanacComplete())
                missing =
                    "альманах не всех спутников (нет " + MissingSatellites(file.almanac) + ")";
            else if (!almanacOk)
                missing = "альманах не передан";
            if (file.ephemeris.empty())
                missing += std::string(missing.empty() ? "" : ", ") + "эфемерид нет";
            else if (!ephemerisOk)
                missing += std::string(missing.empty() ? "" : ", ") + "эфемериды не переданы";
            if (!missing.empty())
                GpsFailure = "Загрузка неполная: " + missing;
        });
    }
    if (Interrupted())
        GpsFailure = "Загрузка альманахов и эфемерид прервана";
    if (!GpsFailure.empty())
        Log(GpsFailure);
    MarkResult(G("Label2"), almanacOk && ephemerisOk);
}
