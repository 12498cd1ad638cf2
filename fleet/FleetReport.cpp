// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/FleetReport.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "export/Csv.h"
#include "link/AtomicFile.h"

namespace {

// Writes the outcome of a fleet run as a CSV or JSON report and reads such a report back. The
// file's extension picks the format; WriteReport builds the whole text before it writes, and
// ReadReport loads the whole file before ParseReport takes it apart. Both formats end in the same
// TUnitOutcome list, with an exit code of -1 for "none", stored as an empty CSV field or a JSON
// null. UnitJson and UnitOfJson handle a single unit and have to keep the same keys. The order of
// these titles must match the fields ReportCsv puts in a row.
const std::vector<std::string> Columns = {"imei", "line",    "phone", "result",
                                          "exit", "seconds", "files", "reason"};

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// {"a.hex", "b.csv"} becomes "a.hex;b.csv", one CSV field; SplitFiles cuts it again at the
// semicolons.
std::string JoinFiles(const std::vector<std::string>& files) {
    std::string out;
    for (const auto& f : files)
        out += (out.empty() ? "" : ";") + f;
    return out;
}

std::vector<std::string> SplitFiles(const std::string& text) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ';'))
        if (!part.empty())
            out.push_back(part);
    return out;
}

// RFC 4180 records; false with the line of a record left open.
bool SplitCsv(const std::string& text, std::vector<std::vector<std::string>>& records,
              std::size_t& badLine) {
    std::vector<std::string> record;
    std::string field;
    // `any` tells a record from a blank line: a line holding only "" is a record with one empty
    // field, an empty line is none.
    bool quoted = false, any = false;
    std::size_t line = 1, recordLine = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Two quotes inside a quoted field stand for one, so this test must come before the
            // one for the closing quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\r') {
            // Dropped outside quotes, which makes CRLF and LF files read alike; inside quotes it
            // is kept as part of the field.
            continue;
        } else if (c == '\n') {
            if (any || !field.empty()) {
                record.push_back(field);
                records.push_back(record);
            }
            record.clear();
            field.clear();
            any = false;
            recordLine = ++line;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted) {
        badLine = recordLine;
        return false;
    }
    // The last record may lack its newline.
    if (any || !field.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty text is the "no exit code" that ReportCsv writes, and gives -1. A typed "-1" is
// refused, because only digits pass.
bool ParseExit(const std::string& text, int& code) {
    if (text.empty()) {
        code = -1;
        return true;
    }
    // Three digits cover the exit codes and keep the sum below from overflowing: "130" goes 1, 13,
    // 130.
    if (text.size() > 3)
        return false;
    code = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        code = code * 10 + (c - '0');
    }
    return true;
}

// Empty means 0. Otherwise strtod has to use up the whole text: "12.5s" stops at the 's' and is
// refused, and so are "inf", "nan" and negative times, which strtod itself would take.
bool ParseSeconds(const std::string& text, double& s) {
    if (text.empty()) {
        s = 0;
        return true;
    }
    char* end = nullptr;
    s = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(s) && s >= 0;
}

}  // namespace

// Each outcome counts once in `units` and once under its result.
TFleetSummary Summarize(const std::vector<TUnitOutcome>& outcomes) {
    TFleetSummary s;
    for (const auto& o : outcomes) {
        ++s.units;
        switch (o.result) {
            case TUnitResult::Ok:
                ++s.ok;
                break;
            case TUnitResult::Failed:
                ++s.failed;
                break;
            case TUnitResult::Interrupted:
                ++s.interrupted;
                break;
            case TUnitResult::NotReached:
                ++s.notReached;
                break;
        }
    }
    return s;
}

TReportFormat ReportFormatOfPath(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "/runs.csv/report" has no extension. The
    // extension's case does not matter, so "A.CSV" is CSV.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return TReportFormat::Unknown;
    const std::string ext = Lower(path.substr(dot + 1));
    if (ext == "csv")
        return TReportFormat::Csv;
    if (ext == "json")
        return TReportFormat::Json;
    return TReportFormat::Unknown;
}

// The byte order mark goes first, ahead of the titles; ParseReport takes it off again.
std::string ReportCsv(const std::vector<TUnitOutcome>& outcomes) {
    std::string out = CsvUtf8Bom;
    out += CsvLine(Columns);
    for (const auto& o : outcomes)
        out += CsvLine({o.imei, o.line, o.phone, ResultName(o.result),
                        o.exitCode < 0 ? std::string() : std::to_string(o.exitCode),
                        Seconds(o.seconds), JoinFiles(o.files), o.reason});
    return out;
}

nlohmann::ordered_json UnitJson(const TUnitOutcome& o) {
    nlohmann::ordered_json u;
    u["imei"] = o.imei;
    u["line"] = o.line;
    u["phone"] = o.phone;
    u["result"] = ResultName(o.result);
    // The key is always written, with null for no exit code, so each unit has the same set of
    // keys.
    u["exit"] =
        o.exitCode < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(o.exitCode);
    // Rounded to tenths like the CSV: 12.34 becomes 123.4, then 123, then 12.3.
    u["seconds"] = std::round(o.seconds * 10) / 10;
    u["files"] = o.files;
    u["reason"] = o.reason;
    return u;
}

// The summary is for whoever reads the file; ParseReport takes only the units.
nlohmann::ordered_json ReportJson(const std::vector<TUnitOutcome>& outcomes) {
    nlohmann::ordered_json report;
    report["units"] = nlohmann::ordered_json::array();
    for (const auto& o : outcomes)
        report["units"].push_back(UnitJson(o));
    const TFleetSummary s = Summarize(outcomes);
    report["summary"] = {{"units", s.units},
                         {"ok", s.ok},
                         {"failed", s.failed},
                         {"interrupted", s.interrupted},
                         {"not_reached", s.notReached}};
    return report;
}

// Reads a unit from a report or from a fleet event. A missing text leaves its field in `o`
// untouched, so callers pass a fresh outcome; exit code, time and files are reset here. On false
// `o` may be partly filled.
bool UnitOfJson(const nlohmann::json& u, TUnitOutcome& o, std::string& error) {
    if (!u.is_object()) {
        error = "a unit is not an object";
        return false;
    }
    // Missing and null both count as "not given"; only a value of another type is an error.
    auto text = [&](const char* key, std::string& to) {
        const auto it = u.find(key);
        if (it == u.end() || it->is_null())
            return true;
        if (!it->is_string()) {
            error = std::string("\"") + key + "\" is not a text";
            return false;
        }
        to = it->get<std::string>();
        return true;
    };
    std::string result;
    if (!text("imei", o.imei) || !text("line", o.line) || !text("phone", o.phone) ||
        !text("result", result) || !text("reason", o.reason))
        return false;
    if (!ResultOfName(result, o.result)) {
        error = "no such result '" + result + "'";
        return false;
    }
    o.exitCode = -1;
    if (const auto it = u.find("exit"); it != u.end() && !it->is_null()) {
        if (!it->is_number_integer()) {
            error = "\"exit\" is not a whole number";
            return false;
        }
        o.exitCode = it->get<int>();
    }
    o.seconds = 0;
    // Time and files are read leniently: a time that is no number gives 0, and entries of the file
    // list that are no text are passed over.
    if (const auto it = u.find("seconds"); it != u.end() && it->is_number())
        o.seconds = it->get<double>();
    o.files.clear();
    if (const auto it = u.find("files"); it != u.end() && it->is_array())
        for (const auto& f : *it)
            if (f.is_string())
                o.files.push_back(f.get<std::string>());
    return true;
}

// On false `outcomes` holds the units read before the bad one. Any format but Json is read as CSV,
// so the caller must turn Unknown away first, as ReadReport does.
bool ParseReport(const std::string& input, TReportFormat format,
                 std::vector<TUnitOutcome>& outcomes, std::string& error) {
    outcomes.clear();
    std::string text = input;
    // The mark is three bytes in UTF-8. Left in place it would stick to the first CSV title, and
    // that column would not be found.
    if (text.rfind(CsvUtf8Bom, 0) == 0)
        text.erase(0, 3);
    if (format == TReportFormat::Json) {
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("units") ||
            !doc["units"].is_array()) {
            error = "not a fleet report (no \"units\" list)";
            return false;
        }
        std::size_t n = 0;
        for (const auto& u : doc["units"]) {
            ++n;
            TUnitOutcome o;
            if (!UnitOfJson(u, o, error)) {
                // UnitOfJson does not know which unit it was given; the position, counted from 1,
                // is added here.
                error = "unit " + std::to_string(n) + ": " + error;
                return false;
            }
            outcomes.push_back(o);
        }
        return true;
    }
    std::vector<std::vector<std::string>> records;
    std::size_t badLine = 0;
    if (!SplitCsv(text, records, badLine)) {
        error = "line " + std::to_string(badLine) + ": a quoted field is not closed";
        return false;
    }
    if (records.empty()) {
        error = "the file is empty";
        return false;
    }
    // Columns are found by title in any case and order, and unknown ones are ignored. If a title
    // occurs twice, the later column counts.
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < records[0].size(); ++i)
        at[Lower(records[0][i])] = i;
    // Only these must be there. Without the others a unit gets an empty imei, reason and file
    // list, exit code -1 and time 0.
    for (const char* need : {"line", "phone", "result"})
        if (!at.count(need)) {
            error = std::string("line 1: no column \"") + need + "\"";
            return false;
        }
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto& rec = records[r];
        auto field = [&](const char* name) {
            const auto it = at.find(name);
            // A record shorter than the titles reads as empty in the fields it lacks.
            return it == at.end() || it->second >= rec.size() ? std::string() : rec[it->second];
        };
        // Counts records after the titles, not lines: blank lines are not records and a quoted
        // field may span several lines.
        const std::string where = "record " + std::to_string(r) + ": ";
        TUnitOutcome o;
        o.imei = field("imei");
        o.line = field("line");
        o.phone = field("phone");
        o.reason = field("reason");
        o.files = SplitFiles(field("files"));
        if (!ResultOfName(field("result"), o.result)) {
            error = where + "no such result '" + field("result") + "'";
            return false;
        }
        if (!ParseExit(field("exit"), o.exitCode)) {
            error = where + "the exit code '" + field("exit") + "' is no number";
            return false;
        }
        if (!ParseSeconds(field("seconds"), o.seconds)) {
            error = where + "the time '" + field("seconds") + "' is no number of seconds";
            return false;
        }
        outcomes.push_back(o);
    }
    return true;
}

// The format is settled first, so a wrong extension is refused before anything is built or
// written.
bool WriteReport(const std::string& path, const std::vector<TUnitOutcome>& outcomes,
                 std::string& error) {
    const TReportFormat format = ReportFormatOfPath(path);
    if (format == TReportFormat::Unknown) {
        error = path + ": a report is a .csv or .json file";
        return false;
    }
    // Bytes that are not UTF-8 are replaced in the JSON, since the default would throw and the
    // report would be lost.
    const std::string bytes =
        format == TReportFormat::Csv
            ? ReportCsv(outcomes)
            : ReportJson(outcomes).dump(2, ' ', false,
                                        nlohmann::ordered_json::error_handler_t::replace) +
                  "\n";
    return WriteFileAtomically(path, bytes, error);
}

bool ReadReport(const std::string& path, std::vector<TUnitOutcome>& outcomes, std::string& error) {
    const TReportFormat format = ReportFormatOfPath(path);
    if (format == TReportFormat::Unknown) {
        error = path + ": a report is a .csv or .json file";
        return false;
    }
    // Binary, so the parser sees the bytes as stored, with line ends and byte order mark.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (!ParseReport(s.str(), format, outcomes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
