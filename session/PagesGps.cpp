// The GPS page's two commands: the receiver's almanac and ephemeris saved
// into a file, and such a file loaded into the receiver, both through the
// unit's pass-through.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>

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

constexpr std::size_t AlmanacFirstLine = 2;                                   // index of line 3
constexpr std::size_t AlmanacEndLine = AlmanacFirstLine + sirf::kSatellites;  // 34 lines
// Far above a real file (about 7 KB): anything larger is not one.
constexpr std::streamsize MaxFileBytes = 1 << 20;

// The file's text lines (CR LF, LF or CR), as a list of lines reads them.
// False when the file cannot be read or is far too large to be one.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (static_cast<std::streamsize>(text.size()) > MaxFileBytes)
            return false;
    }
    if (in.bad())
        return false;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return true;
}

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
    bool almanacOk = false;
    bool ephemerisOk = false;
    std::vector<std::string> lines;
    if (ReadLines(Values().Text(Page, "etLoad"), lines) && lines.size() > AlmanacFirstLine) {
        WithPassThrough(dev, [&] {
            if (dev.GpsAccessOn()) {
                dev.GpsToSirfBinary();
                const std::string drift = lines[1].size() == 11 ? lines[1] : std::string();
                if (!drift.empty()) {
                    // The receiver gets the time of this computer's clock, not the file's.
                    TGpsTime now;
                    GpsTimeOf(static_cast<std::int64_t>(std::time(nullptr)), now);
                    if (lines.size() >= AlmanacEndLine) {
                        almanacOk = dev.GpsWriteAlmanac(std::vector<std::string>(
                            lines.begin() + AlmanacFirstLine, lines.begin() + AlmanacEndLine));
                    }
                    if (lines.size() > AlmanacEndLine) {
                        ephemerisOk = dev.GpsWriteEphemeris(
                            std::vector<std::string>(lines.begin() + AlmanacEndLine, lines.end()));
                    }
                    dev.GpsInitDataSource(drift, GpsTowText(now), GpsWeekText(now));
                    dev.GpsToNmea();
                }
            }
        });
    }
    MarkResult(G("Label2"), almanacOk && ephemerisOk);
}
