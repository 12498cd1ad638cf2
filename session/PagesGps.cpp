// The GPS page's two commands: the receiver's almanac and ephemeris saved
// into a file, and such a file loaded into the receiver, both through the
// unit's pass-through.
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

void TController::SaveAlmanacEphemeris() {
    TGpsBusy busy(*this, output_);
    TDevTarvik& dev = Device();
    WithPassThrough(dev, [&] {
        if (dev.GpsAccessOn()) {
            dev.GpsToSirfBinary();
            TAlmanacFile file;
            std::string timeText, drift;
            // Lines 1 and 2 keep their places even without a clock answer,
            // so the frames always start at line 3.
            if (dev.GpsReadClock(timeText, drift)) {
                file.timeLine = ClockFileLine(timeText);
                file.driftLine = drift;
            }
            bool almanacOk = dev.GpsReadAlmanac(file.almanac);
            bool ephemerisOk = dev.GpsReadEphemeris(file.ephemeris);
            std::string error;
            if (!WriteAlmanacFile(Values().Text(Page, "etSave"), file, error)) {
                Log(error);
                almanacOk = ephemerisOk = false;
            }
            MarkResult(G("Label1"), almanacOk && ephemerisOk);
            dev.GpsToNmea();
        } else {
            MarkResult(G("Label1"), false);
        }
    });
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
