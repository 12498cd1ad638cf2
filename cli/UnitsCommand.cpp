// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// units, unit IMEI [--config [--at TIME] [--out FILE.ini]]: what the unit
// registry holds, without a unit on the line.
#include <sys/stat.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <iomanip>
#include <sstream>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "registry/RegistryEvents.h"
#include "registry/SettingsDifferences.h"
#include "registry/UnitRegistry.h"

namespace {

// Qt text leaves as UTF-8, which nlohmann::json needs in its strings; the streams get the same
// bytes.
std::string Std(const QString& s) {
    return s.toStdString();
}

// Time for a person, in the local zone and to the second. An invalid time, such as a last session
// that was not recorded, gives "-", so a column is not left empty.
std::string Local(const QDateTime& t) {
    return t.isValid() ? Std(t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       : std::string("-");
}

// Time for the JSON report, in the registry's own notation. An invalid time becomes null here, not
// the "-" that Local prints, so a program can test for it.
nlohmann::ordered_json Time(const QDateTime& t) {
    return t.isValid() ? nlohmann::ordered_json(Std(RegistryTime(t)))
                       : nlohmann::ordered_json(nullptr);
}

// The registry's words for a person.
std::string ResultText(const QString& result, int problems = 0) {
    // The two known words and the empty result are caught first; a result with none of these forms
    // passes through unchanged. The JSON side does not use this function and reports the raw word.
    std::string text = result == QLatin1String(t3result::LineLost) ? "line lost"
                       : result == QLatin1String(t3result::Open)   ? "not ended"
                       : result.isEmpty()                          ? "-"
                                                                   : Std(result);
    // The count is added after the word: an empty result with 2 problems gives "-, 2 failures",
    // with 1 problem "-, 1 failure". Callers that leave out `problems` get the word alone.
    if (problems > 0)
        text += ", " + std::to_string(problems) + (problems == 1 ? " failure" : " failures");
    return text;
}

// QJsonDocument takes only an array or an object at its top, so the value is wrapped in an array,
// printed, parsed again and taken out as element 0. The number 5 goes through as "[5]" and comes
// back as 5, and null comes back as null.
nlohmann::ordered_json JsonOf(const QJsonValue& v) {
    return nlohmann::ordered_json::parse(
        QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString())[0];
}

// One unit as both commands report it. Empty fields stay empty strings and the result stays the
// registry's word; only a time that is not valid turns into null.
nlohmann::ordered_json UnitJson(const TUnitRow& u) {
    return {{"imei", Std(u.imei)},
            {"object", Std(u.objectNumber)},
            {"version", Std(u.version)},
            {"hardware", Std(u.hardware)},
            {"flash", Std(u.flash)},
            {"last_session", Time(u.lastSession)},
            {"last_result", Std(u.lastResult)},
            {"last_failures", u.lastProblems}};
}

// Spaces are added on the right up to `width`: "IMEI" at 17 gets 13 of them. A string as long as
// the width or longer comes back whole, with no space added, so nothing is cut but the columns
// after it move.
std::string Padded(std::string s, std::size_t width) {
    // Widths count characters, not bytes (object numbers and results are ASCII).
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

// A context without a registry is a usage error and throws; a registry that does not open gives
// false. On false both commands return ExitFailure without a message of their own.
bool Opened(TCliContext& ctx, TUnitRegistry& registry) {
    if (!ctx.registry)
        throw TUsageError("no registry");
    return ctx.registry->OpenForReading(registry);
}

// TIME: a date (its end), or a date and time; local unless it names its zone.
QDateTime ParseAt(const std::string& text) {
    // Blanks around the text are dropped first, because the length test for a bare date below
    // counts characters.
    const QString t = QString::fromStdString(text).trimmed();
    const QDate date = QDate::fromString(t, Qt::ISODate);
    // Only the ten characters of yyyy-MM-dd count as a date alone; a longer text goes on to the
    // date and time parse. 2024-05-01 becomes 23:59:59.999 local time on that day, so whatever was
    // recorded during the day still lies at or before it.
    if (date.isValid() && t.size() == 10)
        return QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime).toUTC();
    QString iso = t;
    // ISO 8601 puts a T between date and time: "2024-05-01 14:30" is parsed as "2024-05-01T14:30".
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        throw TUsageError(
            "unit: --at needs a time such as 2024-05-01 or \"2024-05-01 14:30\", "
            "not '" +
            text + "'");
    // Seconds not given: the whole minute counts.
    const bool withSeconds =
        QRegularExpression(QStringLiteral(":\\d\\d:\\d\\d")).match(iso).hasMatch();
    // 14:30 becomes 14:30:59.999, while 14:30:05 stays as given. The pattern needs two groups of
    // colon and digits side by side, so the zone in 14:30+02:00 is not taken for seconds.
    return withSeconds ? at.toUTC() : at.addSecs(59).addMSecs(999).toUTC();
}

// QSaveFile writes to a temporary file and puts it in place of `path` only at commit, so a failure
// part way leaves an earlier file of that name as it was. On false, `error` holds the reason.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // The settings hold the GPRS passwords.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The owner-only permissions are set before this first write, so the passwords do not go into
    // a file with wider ones. A short count ends the attempt before commit is called, and the
    // target is then not replaced.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// The --config half of the unit command. It finds the configuration for the time asked, fills the
// report, then shows the settings or saves them. A bad option throws TUsageError, a registry or
// file error gives ExitFailure, and a unit with nothing recorded for that time gives ExitNoMatch.
int Configuration(TCliContext& ctx, TUnitRegistry& registry, const QString& imei,
                  const TParsedArgs& parsed) {
    // Without --at the limit is now, which asks for the latest configuration recorded.
    const QDateTime at =
        parsed.Has("at") ? ParseAt(parsed.Value("at", "")) : QDateTime::currentDateTimeUtc();
    const std::string out = parsed.Value("out", "");
    // An empty name must be refused here: further down an empty `out` means that no file was asked
    // for, and the settings would be displayed instead.
    if (parsed.Has("out") && out.empty())
        throw TUsageError("unit: --out needs a FILE");
    TRecordedConfiguration c;
    TRegistryError error;
    if (!registry.ConfigurationAt(imei, at, c, error)) {
        // A false return has two meanings, and the error text tells them apart: with text the
        // registry could not be read, without it there is simply no configuration to give.
        if (!error.text.isEmpty()) {
            ctx.err << "t3cli: registry: " << Std(error.text) << '\n';
            return ExitFailure;
        }
        // The limit is shown as ParseAt understood it: --at 2024-05-01 reads "at or before
        // 2024-05-01 23:59:59".
        ctx.err << "unit " << Std(imei) << ": no whole configuration recorded"
                << (parsed.Has("at") ? " at or before " + Local(at) : std::string()) << '\n';
        return ExitNoMatch;
    }
    ctx.report["imei"] = Std(imei);
    // This is the time of the record found, which may lie well before the time asked for with
    // --at.
    ctx.report["recorded"] = Time(c.at);
    ctx.report["kind"] = Std(c.kind);
    std::vector<std::string> pages;
    for (const QString& p : c.pages)
        pages.push_back(Std(p));
    ctx.report["pages"] = pages;
    // Null tells a reader of the report that no file was asked for; with --json the settings are
    // then in the report itself.
    ctx.report["file"] =
        out.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(out);
    // This line and the warnings below go to the error stream, so that the output stream carries
    // only the settings or the file name.
    ctx.err << "unit " << Std(imei) << ": configuration recorded " << Local(c.at) << " ("
            << Std(c.kind) << ": " << Std(c.pages.join(QStringLiteral(", "))) << ")\n";
    // Passwords sealed under another registry key are not known here: never
    // shown or saved as anything else.
    std::vector<std::string> unknown;
    // A password that is not known is a warning only: each name is printed and reported, and the
    // exit code does not change.
    for (const QString& name : c.unknownSecrets) {
        unknown.push_back(Std(name));
        ctx.err << "unit " << Std(imei) << ": " << Std(name)
                << " unknown (sealed with another registry key), left out"
                << (out.empty() ? std::string()
                                : " of " + out + "; write refuses the file without it")
                << '\n';
    }
    ctx.report["unknown_secrets"] = unknown;
    // Without a file the settings pass through SettingsForDisplay, which is told whether
    // --show-secrets was given. They go to the output as text or, with --json, into the report,
    // but not to both.
    if (out.empty()) {
        if (!ctx.json)
            ctx.out << Std(SettingsForDisplay(c.settings, parsed.Has("show-secrets")));
        else
            ctx.report["settings"] =
                Std(SettingsForDisplay(c.settings, parsed.Has("show-secrets")));
        return ExitOk;
    }
    QString why;
    // The file gets the recorded bytes themselves, not the display form, so --show-secrets makes
    // no difference here.
    if (!WritePrivateFile(QString::fromStdString(out), c.settings, why)) {
        ctx.err << "t3cli: cannot write " << out << ": " << Std(why) << '\n';
        return ExitFailure;
    }
    if (!ctx.json)
        ctx.out << out << '\n';
    return ExitOk;
}

// Three levels are printed, each further in than the one above: the session, its events, and the
// settings an event changed. TimelineJson walks the same tree, so a new field usually belongs in
// both.
void PrintTimeline(TCliContext& ctx, const TUnitTimeline& t) {
    const TUnitRow& u = t.unit;
    // Object number and version keep their places and show "-" when empty; hardware and flash are
    // left out altogether when the registry has none.
    ctx.out << "unit " << Std(u.imei) << ": object "
            << (u.objectNumber.isEmpty() ? "-" : Std(u.objectNumber)) << ", "
            << (u.version.isEmpty() ? "-" : Std(u.version));
    if (!u.hardware.isEmpty())
        ctx.out << ", " << Std(u.hardware);
    if (!u.flash.isEmpty())
        ctx.out << ", " << Std(u.flash);
    ctx.out << '\n';
    for (const TTimelineSession& s : t.sessions) {
        std::string link = Std(s.start.link);
        if (!s.start.phone.isEmpty())
            link += " " + Std(s.start.phone);
        // The host joins the login with an @ only if it is known, and the reason follows the
        // result after a colon only if there is one.
        ctx.out << Local(s.start.started) << "  session  " << link << ' ' << Std(s.start.port)
                << "  " << Std(s.start.program) << "  " << Std(s.start.login)
                << (s.start.host.isEmpty() ? std::string() : "@" + Std(s.start.host)) << "  "
                << ResultText(s.result)
                << (s.reason.isEmpty() ? std::string() : ": " + Std(s.reason)) << '\n';
        for (const TTimelineEvent& e : s.events) {
            // The result column of 10 fits the longest words ResultText makes itself, "line lost"
            // and "not ended", which have 9 characters each.
            ctx.out << Local(e.at) << "    " << Padded(Std(e.kind), 8) << ' '
                    << Padded(ResultText(e.result), 10) << ' ' << Std(EventSummary(e)) << '\n';
            for (const auto& c : e.changes)
                ctx.out << "        " << Std(c.section) << '.' << Std(c.key) << ": \""
                        << Std(c.before) << "\" -> \"" << Std(c.after) << "\"\n";
        }
    }
}

// Gives an array even for a unit without sessions, so a reader can loop over it without a test for
// null. Results are the registry's raw words and times keep its notation, unlike the printed
// timeline.
nlohmann::ordered_json TimelineJson(const TUnitTimeline& t) {
    nlohmann::ordered_json sessions = nlohmann::ordered_json::array();
    for (const TTimelineSession& s : t.sessions) {
        nlohmann::ordered_json events = nlohmann::ordered_json::array();
        for (const TTimelineEvent& e : s.events) {
            nlohmann::ordered_json changes = nlohmann::ordered_json::array();
            for (const auto& c : e.changes)
                changes.push_back({{"section", Std(c.section)},
                                   {"key", Std(c.key)},
                                   {"before", Std(c.before)},
                                   {"after", Std(c.after)}});
            nlohmann::ordered_json event = {{"id", Std(e.uid)},
                                            {"at", Time(e.at)},
                                            {"kind", Std(e.kind)},
                                            {"result", Std(e.result)},
                                            {"detail", JsonOf(e.detail)}};
            // Only an event that carries settings gets these two keys. An empty "changes" list
            // therefore says that settings were recorded and no change is listed, while a missing
            // one says that there were no settings at all.
            if (e.hasSettings) {
                event["complete"] = e.complete;
                event["changes"] = changes;
            }
            events.push_back(event);
        }
        sessions.push_back({{"id", Std(s.uid)},
                            {"started", Time(s.start.started)},
                            {"ended", Time(s.ended)},
                            {"link", Std(s.start.link)},
                            {"phone", Std(s.start.phone)},
                            {"port", Std(s.start.port)},
                            {"program", Std(s.start.program)},
                            {"login", Std(s.start.login)},
                            {"host", Std(s.start.host)},
                            {"version", Std(s.start.version)},
                            {"result", Std(s.result)},
                            {"reason", Std(s.reason)},
                            {"events", events}});
    }
    return sessions;
}

}  // namespace

// Lists the registry's units, one line each. The report is filled in both modes, and --json only
// leaves out the table.
int RunUnitsCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (!parsed.positionals.empty())
        throw TUsageError("units takes no arguments");
    TUnitRegistry registry;
    if (!Opened(ctx, registry))
        return ExitFailure;
    std::vector<TUnitRow> units;
    TRegistryError error;
    // False is a plain failure here. An empty registry is no error: it gives an empty list, or the
    // heading alone.
    if (!registry.Units(units, error)) {
        ctx.err << "t3cli: registry: " << Std(error.text) << '\n';
        return ExitFailure;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TUnitRow& u : units)
        list.push_back(UnitJson(u));
    ctx.report["units"] = list;
    if (ctx.json)
        return ExitOk;
    // Heading and rows must use the same widths. 21 leaves two blanks after the 19 characters of a
    // local time, and 17 leaves two after a 15-digit IMEI.
    ctx.out << Padded("IMEI", 17) << Padded("OBJECT", 8) << Padded("VERSION", 16)
            << Padded("LAST SESSION", 21) << "RESULT\n";
    for (const TUnitRow& u : units)
        ctx.out << Padded(Std(u.imei), 17)
                << Padded(u.objectNumber.isEmpty() ? "-" : Std(u.objectNumber), 8)
                << Padded(u.version.isEmpty() ? "-" : Std(u.version), 16)
                << Padded(Local(u.lastSession), 21) << ResultText(u.lastResult, u.lastProblems)
                << '\n';
    ctx.out << std::flush;
    return ExitOk;
}

// Shows one unit's timeline, or hands over to Configuration with --config. The options are checked
// before the registry is opened, so a usage error does not depend on its state.
int RunUnitCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (parsed.positionals.size() != 1 || parsed.positionals[0].empty())
        throw TUsageError("unit takes one IMEI");
    const bool config = parsed.Has("config");
    // These options have no meaning for the timeline, so they are refused instead of being
    // silently ignored.
    if (!config && (parsed.Has("at") || parsed.Has("out")))
        throw TUsageError("unit: --at and --out go with --config");
    const QString imei = QString::fromStdString(parsed.positionals[0]);
    TUnitRegistry registry;
    if (!Opened(ctx, registry))
        return ExitFailure;
    if (config)
        return Configuration(ctx, registry, imei, parsed);

    TUnitTimeline t;
    TRegistryError error;
    if (!registry.Timeline(imei, t, error)) {
        // As in Configuration, an empty error text means that the unit is not there, not that
        // reading failed. The message then names the registry's location, since another registry
        // may hold the unit.
        if (!error.text.isEmpty()) {
            ctx.err << "t3cli: registry: " << Std(error.text) << '\n';
            return ExitFailure;
        }
        ctx.err << "unit " << Std(imei) << ": not in the registry ("
                << Std(ctx.registry->Location().Describe()) << ")\n";
        return ExitNoMatch;
    }
    // The report is filled whether or not --json was given; the flag decides only about the
    // printed timeline.
    ctx.report["unit"] = UnitJson(t.unit);
    ctx.report["sessions"] = TimelineJson(t);
    if (!ctx.json)
        PrintTimeline(ctx, t);
    ctx.out << std::flush;
    return ExitOk;
}
