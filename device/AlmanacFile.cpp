// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/AlmanacFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "device/SirfFrame.h"
#include "link/AtomicFile.h"

namespace {

// Far above the largest real file (about 7 KB); anything bigger is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

// CR, LF and CR LF each end one line. Empty lines inside the text are kept, so an index into the
// result still matches the line's place in the file.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one line end; without this skip each such line would be followed by
            // an empty one, which ParseAlmanacText refuses as a frame.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    // The last line counts even without a line end.
    if (!line.empty()) {
        lines.push_back(line);
    }
    // Blank lines at the end (an editor's extra line end) carry nothing.
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) {
        lines.pop_back();
    }
    for (auto& l : lines) {
        // Trailing blanks go, since Drift compares an exact length. On an all-blank line the
        // search gives npos and everything is erased.
        const auto last = l.find_last_not_of(" \t");
        l.erase(last == std::string::npos ? 0 : last + 1);
    }
    return lines;
}

// Tells only what a line claims to be: the start bytes A0 A2, a two-byte length whose high byte is
// 0, then the message id. Six bytes are required so that the caller may read the satellite at
// bytes[5].
bool HasHead(const std::vector<std::uint8_t>& bytes, std::uint8_t length, std::uint8_t id) {
    return bytes.size() >= 6 && bytes[0] == 0xA0 && bytes[1] == 0xA2 && bytes[2] == 0x00 &&
           bytes[3] == length && bytes[4] == id;
}

// `index` counts from 0 and the message from 1: index 2, the first frame line, is reported as
// "строка 3".
std::string LineError(std::size_t index, const char* what) {
    return "строка " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

std::vector<std::string> TAlmanacFile::Lines() const {
    std::vector<std::string> lines = {timeLine, driftLine};
    lines.insert(lines.end(), almanac.begin(), almanac.end());
    lines.insert(lines.end(), ephemeris.begin(), ephemeris.end());
    return lines;
}

// Four pairs and the three blanks between them make 4 * 2 + 3 = 11 characters. Only the length is
// tested, not the digits.
std::string TAlmanacFile::Drift() const {
    return driftLine.size() == 11 ? driftLine : std::string();
}

// Counting is enough for a parsed file: ParseAlmanacText takes only rising satellite numbers
// within 1 to kSatellites, so none can appear twice.
bool TAlmanacFile::AlmanacComplete() const {
    return almanac.size() == static_cast<std::size_t>(sirf::kSatellites);
}

// `out` is emptied first and filled only after the last line has passed, so a failure never leaves
// half a file in it.
bool ParseAlmanacText(const std::string& text, TAlmanacFile& out, std::string& error) {
    out = TAlmanacFile{};
    error.clear();
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.size() < 3) {
        error = "в файле меньше трёх строк";
        return false;
    }
    TAlmanacFile file;
    file.timeLine = lines[0];
    file.driftLine = lines[1];
    // Starting from 0 makes the order check below refuse satellite 0 too.
    int lastSatellite = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::vector<std::uint8_t> bytes, data;
        if (!ParseHexPairs(lines[i], bytes)) {
            error = LineError(i, "не шестнадцатеричные пары");
            return false;
        }
        const bool almanac = HasHead(bytes, sirf::kAlmanacPayload, 0x0E);
        // The 8 bytes around the payload are start, length, checksum and end, two each; a payload
        // of 30 makes 38. Only a line of the right size gets the checksum message; one of another
        // size is left to the frame checks below.
        if ((almanac || HasHead(bytes, sirf::kEphemerisPayload, 0x0F)) &&
            bytes.size() == static_cast<std::size_t>(bytes[3]) + 8 &&
            !SirfFrameChecksumOk(lines[i])) {
            error = LineError(i, "неверная контрольная сумма кадра");
            return false;
        }
        if (almanac) {
            const int s = bytes[5];
            // Gaps are allowed, repeats and steps back are not: 1, 2, 5 passes, while a second 5
            // or a 3 after it fails. An almanac frame after any ephemeris frame fails as well.
            if (!file.ephemeris.empty() || s <= lastSatellite || s > sirf::kSatellites) {
                error = LineError(i, "альманах спутника не на своём месте");
                return false;
            }
            if (!AlmanacLineData(lines[i], s, data)) {
                error = LineError(i, "повреждён кадр альманаха");
                return false;
            }
            lastSatellite = s;
            file.almanac.push_back(lines[i]);
        } else if (HasHead(bytes, sirf::kEphemerisPayload, 0x0F)) {
            // As with the almanac, the decoded data is dropped and only the verdict counts.
            // Ephemeris frames are not checked for order or repeats.
            if (!EphemerisLineData(lines[i], data)) {
                error = LineError(i, "повреждён кадр эфемерид");
                return false;
            }
            file.ephemeris.push_back(lines[i]);
        } else {
            error = LineError(i, "не кадр альманаха или эфемерид");
            return false;
        }
    }
    out = std::move(file);
    return true;
}

bool ReadAlmanacFile(const std::string& path, TAlmanacFile& out, std::string& error) {
    out = TAlmanacFile{};
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "не удалось открыть файл " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + " - папка, а не файл";
        return false;
    }
    // A device or a pipe could be read for ever.
    if (!S_ISREG(st.st_mode)) {
        error = path + " - не обычный файл";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "не удалось открыть файл " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[4096];
    // The last, short read fails but still delivers bytes, so gcount() keeps the loop going for
    // them: 5000 bytes come as 4096 and then 904. The next read delivers none and ends it.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        // Checked per block, so an oversized file is dropped early instead of being read whole
        // into memory.
        if (text.size() > kMaxFileSize) {
            error = "файл слишком велик (больше 1 МБ): " + path;
            return false;
        }
    }
    // Reaching the end sets only the eof and fail bits; bad() singles out a real read error, so a
    // cut-off text is not parsed as a whole file.
    if (in.bad()) {
        error = "ошибка чтения файла " + path;
        return false;
    }
    if (!ParseAlmanacText(text, out, error)) {
        error = "файл " + path + ", " + error;
        return false;
    }
    return true;
}

// The lines are written as they stand, without the checks of ParseAlmanacText, and each one ends
// in CR LF, the last included.
bool WriteAlmanacFile(const std::string& path, const TAlmanacFile& file, std::string& error) {
    std::string text;
    for (const auto& line : file.Lines()) {
        text += line;
        text += "\r\n";
    }
    // Created like any new file, so the user's umask decides who may read
    // it (it holds nothing secret); a file replaced keeps its own mode.
    return WriteFileAtomically(path, text, error, TFileAccess::Shared);
}
