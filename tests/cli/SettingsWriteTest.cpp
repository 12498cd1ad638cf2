// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli write against the in-process stand-in where a write can leave a
// unit wrong: the line lost on the second page, Ctrl+C and SIGTERM at
// several points, a parameter the unit refuses three times in a row, each
// ending with what the unit now holds and the backup that puts it back; bad
// files refused before a byte goes out; --normalise and --allow-missing;
// and a page rule's change before sending noted, not taken for a
// difference.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "link/Cp1251.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/PageTestHost.h"
#include "ui/IniFile.h"

using namespace t3proc;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The caller owns the unit. A failed start is recorded as a test failure, but the object is
// returned all the same, since a function with a result cannot use ASSERT.
std::unique_ptr<t3sim::Simulator> Unit(
    const std::vector<std::pair<std::string, std::string>>& presets = {}) {
    t3sim::Options o;
    o.latencyMs = 2;
    o.presets = presets;
    auto sim = std::make_unique<t3sim::Simulator>(o);
    std::string error;
    if (!sim->Start(&error))
        ADD_FAILURE() << error;
    return sim;
}

// Gives back the arguments without running them, because the signal test has to add to them and
// start the process itself.
Args On(const t3sim::Simulator& sim, Args command) {
    Args a{"--port", sim.DevicePath()};
    a.insert(a.end(), command.begin(), command.end());
    return a;
}

TCliResult OnUnit(const t3sim::Simulator& sim, const Args& command) {
    return Cli(On(sim, command));
}

// One value to put over a page default. The value is a QString because some of them are Cyrillic,
// while sections and keys are plain Latin.
struct TEdit {
    const char* section;
    const char* key;
    QString value;
};

// The page defaults as a settings file, with the edits made.
QByteArray DefaultsText(const std::vector<TEdit>& edits = {}) {
    TPageSetFixture f;
    for (TformIncl* page : f.pages)
        page->LoadDefaults();
    // Nothing is saved here. The caller gets the bytes and can cut or patch them before Write puts
    // them on disk.
    TIniFile ini{QString()};
    SavePages(f.pages, ini);
    // After SavePages, which would otherwise overwrite the edits with the defaults.
    for (const auto& e : edits)
        ini.WriteString(QString::fromLatin1(e.section), QString::fromLatin1(e.key), e.value);
    // The text is in Windows-1251, so a test that wants UTF-8 has to convert it.
    return ini.Bytes();
}

// What the file the tests write holds besides the defaults: values the
// unit does not hold yet, so that what was written shows in it.
const std::vector<TEdit> kFileValues = {
    {"formGPRS", "etPort", QStringLiteral("3055")},
    {"formEvents", "etPhone1", QStringLiteral("+79001112233")},
    {"EnPhones", "EnPhone5", QStringLiteral("+79005550005")},
};

class SettingsWrite : public ::testing::Test {
  protected:
    // Replaces a file of the same name. Two calls without a name share unit.ini, and the first
    // content is gone after the second.
    std::string Write(const QByteArray& bytes, const char* name = "unit.ini") const {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and its bytes written out, when f goes out of scope, before the
        // caller can use the path.
        f.write(bytes);
        return path.toStdString();
    }
    std::string Path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    std::string Backups() const { return Path("backups"); }
    QTemporaryDir dir_;
};

// The report's lines on standard error from "write: the unit holds part".
// The report at the end of standard error, without the "t3cli: " each of
// its lines begins with.
std::string ReportOf(const std::string& err) {
    // The search finds the text behind the first line's "t3cli: ", so that line needs no
    // stripping, while the later ones still carry the prefix.
    const auto at = err.find("write: the unit holds part of ");
    // Empty means that there is no report, and the callers' checks then fail on it.
    if (at == std::string::npos)
        return {};
    std::string report;
    std::istringstream lines(err.substr(at));
    // getline takes the newline away and it is put back, so every line of the result ends in one.
    // The prefix is 7 characters: "t3cli: written: x" becomes "written: x".
    for (std::string line; std::getline(lines, line);)
        report += (line.rfind("t3cli: ", 0) == 0 ? line.substr(7) : line) + "\n";
    return report;
}

// The line may stand anywhere in the output. For "backup: /b\n" at is 0 and the newline is at 10,
// so the length is 10 - 0 - 8 = 2. Without such a line the result is empty.
std::string BackupOf(const std::string& out) {
    const auto at = out.find("backup: ");
    return at == std::string::npos ? std::string()
                                   : out.substr(at + 8, out.find('\n', at) - at - 8);
}

}  // namespace

TEST_F(SettingsWrite, TheLineLostOnTheSecondPageNamesWhatTheUnitHoldsAndTheBackupPutsItBack) {
    // Its passwords are set: an empty text goes out as the bare name, which
    // the unit takes for a query, so a backup cannot empty a text again.
    auto unit = Unit({{"gprspswd", "old-pw"}, {"servpswd", "oldcode"}});
    // What the restored unit is compared with at the end, so it has to be taken before the first
    // write.
    const auto before = unit->Params();
    const std::string file = Write(DefaultsText(kFileValues));
    std::string error;
    // A command is its name followed directly by the value, so this matches the line that sets the
    // address 192.0.2.10. The line drops in the middle of the second page, with the first page
    // complete.
    ASSERT_TRUE(unit->AddFault("close@cmd:IPadr192", &error)) << error;

    auto r = OnUnit(*unit, {"write", "common", "gprs", "--in", file, "--backup-dir", Backups()});
    // The session broke, which is neither a bad file (2) nor a value read back wrong (4).
    EXPECT_EQ(r.code, 3) << r.err;
    const std::string backup = BackupOf(r.out);
    ASSERT_FALSE(backup.empty()) << r.out;
    EXPECT_FALSE(Has(r.err, "Запись настроек завершена")) << r.err;
    // Last of all, after the line's own message.
    const std::string report = ReportOf(r.err);
    EXPECT_TRUE(Has(r.err.substr(0, r.err.size() - report.size()), "(system error 5:")) << r.err;
    // Only the start is compared, up to the bracket, as the text in it comes from the failed line.
    // The parameter that was on its way is listed apart from the written ones, because no answer
    // came to say whether the unit took it.
    EXPECT_EQ(report.rfind("write: the unit holds part of " + file +
                               " now\n"
                               "written: formCommon etObjNum etLat etLon cbSgl cbFixtrid\n"
                               "written: formGPRS cbGPRS etGPRSphone etAccessPoint etLoginGPRS "
                               "etPswdGPRS\n"
                               "failed: formGPRS.etIp \"192.0.2.10\" (IPadr): the line failed "
                               "while it went out (",
                           0),
              0u)
        << report;
    EXPECT_TRUE(Has(report,
                    "): the unit may or may not hold it\n"
                    "not written: formGPRS etPort etPswd cbMRst\n"
                    "to put back what it held: t3cli --port /dev/"))
        << report;
    // The command offered must name the same pages as the failed write, and the backup in place of
    // the file.
    const std::string restore = " write common gprs --in " + backup + "\n";
    EXPECT_EQ(report.compare(report.size() - restore.size(), restore.size(), restore), 0) << report;
    // The stores bear the report out: the object number went in before the break, the port comes
    // after it and kept its old value.
    EXPECT_EQ(unit->Param("object"), "0050") << "written";
    EXPECT_EQ(unit->Param("IPport"), before.at("IPport")) << "not written";

    // As the report says: the backup puts back what the unit held.
    r = OnUnit(*unit, {"write", "common", "gprs", "--in", backup, "--no-backup"});
    // Now the backup is the input, so no further one is asked for.
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    auto now = unit->Params();
    // The raised flags are no setting and a write does not carry them, so they are left out on
    // both sides.
    now.erase("MFLAG");
    auto was = before;
    was.erase("MFLAG");
    EXPECT_EQ(now, was);

    // The same as a document.
    ASSERT_TRUE(unit->AddFault("close@cmd:gphone", &error)) << error;
    r = OnUnit(*unit, {"--json", "write", "gprs", "--in", file, "--no-backup"});
    EXPECT_EQ(r.code, 3);
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["written"], nlohmann::json::array({"formGPRS.cbGPRS"}));
    ASSERT_EQ(doc["failed"].size(), 1u) << r.out;
    EXPECT_EQ(doc["failed"][0]["parameter"], "formGPRS.etGPRSphone");
    EXPECT_EQ(doc["failed"][0]["command"], "gphone");
    EXPECT_TRUE(doc["backup"].is_null());
    // The page has nine parameters: one was written, one failed, and the seven from etAccessPoint
    // to cbMRst never went out.
    EXPECT_EQ(doc["not_written"].size(), 7u) << r.out;
    EXPECT_EQ(doc["not_written"].back(), "formGPRS.cbMRst");
}

namespace {

// One point at which a write is interrupted, with its neighbours in the order of sending: what
// went before, what was on its way and what should have come next.
struct TSignalCase {
    // Becomes part of the test's name, so it may hold letters and digits only.
    const char* name;
    // The start of the line without its leading "+". It includes the beginning of the value: the
    // name alone is a query, and the backup reads the same parameters before the write begins.
    const char* line;  // the write line the signal comes in (its answer is late)
    int signal;
    bool json;
    const char* failed;      // the parameter it stops
    const char* written;     // one written before it
    const char* notWritten;  // the parameter after it
};

// SettingsWrite is already a test fixture, so the parameter is added through WithParamInterface
// and not through TestWithParam, which would bring in a second Test base.
class SignalDuringWrite : public SettingsWrite,
                          public ::testing::WithParamInterface<TSignalCase> {};

}  // namespace

TEST_P(SignalDuringWrite, EndsTheSessionAndSaysWhatWasWrittenAndWhatNot) {
    const TSignalCase& c = GetParam();
    auto unit = Unit();
    const std::string file = Write(DefaultsText(kFileValues));
    std::string error;
    // Holding back this one answer keeps the write waiting at a known parameter, so the signal
    // cannot come too early or too late.
    ASSERT_TRUE(unit->AddFault(std::string("slow:8000@cmd:") + c.line, &error)) << error;

    Args args = On(*unit, {"write", "all", "--in", file, "--backup-dir", Backups()});
    if (c.json)
        args.insert(args.begin(), "--json");
    // Started as a process that keeps running, since a call that waits for its end would leave no
    // moment to send the signal.
    TProcess cli(T3CLI_PATH, args);
    // The unit's own record of lines tells when the write has got there. A fixed pause would hit
    // different parameters on slow and fast machines.
    ASSERT_TRUE(cli.PumpUntil(
        [&] {
            for (const auto& l : unit->Lines())
                if (l.rfind(std::string("+") + c.line, 0) == 0)
                    return true;
            return false;
        },
        std::chrono::seconds(90)))
        << cli.err;
    cli.Signal(c.signal);
    const int code = cli.Wait(std::chrono::seconds(30));
    // The shell's convention for a process ended by a signal: 130 for SIGINT, which is 2, and 143
    // for SIGTERM, which is 15.
    EXPECT_EQ(code, 128 + c.signal) << cli.err;
    // The session was closed; the late answer may hold the unit up a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Bounded by the clock, so a session that stays open ends in the check below and not in a
    // hang.
    while (unit->Lines().back() != "CABLE DISCONNECT" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(unit->Lines().back(), "CABLE DISCONNECT");

    std::vector<std::string> written;
    std::vector<std::string> notWritten;
    std::string failed;
    std::string reason;
    std::string backup;
    // Both forms of the report are brought into the same variables, with names such as
    // formGPRS.etIp, so that one set of checks serves the two.
    if (c.json) {
        const auto doc = nlohmann::json::parse(cli.out);
        EXPECT_EQ(doc["exit"], 128 + c.signal);
        written = doc["written"].get<std::vector<std::string>>();
        notWritten = doc["not_written"].get<std::vector<std::string>>();
        ASSERT_EQ(doc["failed"].size(), 1u) << cli.out;
        failed = doc["failed"][0]["parameter"].get<std::string>();
        reason = doc["failed"][0]["reason"].get<std::string>();
        backup = doc["backup"].get<std::string>();
    } else {
        const std::string report = ReportOf(cli.err);
        ASSERT_FALSE(report.empty()) << cli.err;
        // Goes from newline to newline. ReportOf ends each line with one, so the search always
        // finds an end.
        for (std::size_t at = 0; at < report.size();) {
            const std::size_t end = report.find('\n', at);
            const std::string line = report.substr(at, end - at);
            at = end + 1;
            // Both prefixes are compared at the start of a line, so "not written: " is not
            // mistaken for "written: ".
            const std::pair<const char*, std::vector<std::string>*> lists[] = {
                {"written: ", &written}, {"not written: ", &notWritten}};
            for (const auto& [prefix, to] : lists) {
                if (line.rfind(prefix, 0) != 0)
                    continue;
                // The first word is the page and the rest are its keys: "written: formGPRS cbGPRS
                // etIp" adds formGPRS.cbGPRS and formGPRS.etIp. A further line for another page
                // adds to the same list.
                std::istringstream words(line.substr(std::strlen(prefix)));
                std::string page;
                words >> page;
                for (std::string key; words >> key;)
                    to->push_back(page + "." + key);
            }
            if (line.rfind("failed: ", 0) == 0) {
                // "failed: " has 8 characters and the name runs to the next blank, where the value
                // begins.
                failed = line.substr(8, line.find(' ', 8) - 8);
                // The reason follows the bracket with the command's name. From "failed:
                // formCommon.etLat \"230\" (latit): stopped" it takes "stopped".
                reason = line.substr(line.find("): ") + 3);
            }
        }
        backup = BackupOf(cli.out);
        EXPECT_TRUE(Has(report, "to put back what it held: t3cli --port " + unit->DevicePath() +
                                    " write all --in " + backup + "\n"))
            << report;
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(reason, "stopped while it went out: the unit may or may not hold it");
    EXPECT_NE(std::find(written.begin(), written.end(), c.written), written.end()) << c.written;
    ASSERT_FALSE(notWritten.empty());
    // The first one not written must be the direct successor of the one that was stopped: nothing
    // is skipped and nothing more was sent after the signal.
    EXPECT_EQ(notWritten.front(), c.notWritten);
    EXPECT_EQ(notWritten.back(), "formPhones.etTime");
    // The object number precedes all four points, so the unit must hold the file's value in each
    // case.
    EXPECT_EQ(unit->Param("object"), "0050");
    // The backup is made before the first line of the write, so it is there wherever the signal
    // came.
    struct stat st {};
    EXPECT_EQ(::stat(backup.c_str(), &st), 0) << backup;
}

// One point on each of the four pages, with both signals and both forms of output among them. The
// port, the phone and the engineering number come from kFileValues: 3055 gives "IPport3", and
// EnPhone5 goes out as ing4 with a value that starts with "+".
INSTANTIATE_TEST_SUITE_P(
    Points, SignalDuringWrite,
    ::testing::Values(TSignalCase{"FirstPageCtrlC", "latit00E6", SIGINT, false, "formCommon.etLat",
                                  "formCommon.etObjNum", "formCommon.etLon"},
                      TSignalCase{"SecondPageSigtermJson", "IPport3", SIGTERM, true,
                                  "formGPRS.etPort", "formGPRS.etIp", "formGPRS.etPswd"},
                      TSignalCase{"ThirdPageCtrlCJson", "alphon0+", SIGINT, true,
                                  "formEvents.etPhone1", "formEvents.cbHS1", "formEvents.etPhone2"},
                      TSignalCase{"LastPageSigterm", "ing4+", SIGTERM, false,
                                  "formPhones.EnPhones/EnPhone5", "formPhones.EnPhones/EnPhone4",
                                  "formPhones.EnPhones/EnPhone6"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsWrite, AParameterRefusedThreeTimesEndsTheSessionAndIsNamed) {
    auto unit = Unit();
    const std::string file = Write(DefaultsText(kFileValues));
    std::string error;
    // The fault has to meet each try at the port, since one refusal alone does not end the
    // session. IPport3 again is the start of the line that sets 3055.
    ASSERT_TRUE(unit->AddFault("error@cmd:IPport3*", &error)) << error;
    const auto r = OnUnit(*unit, {"write", "gprs", "--in", file, "--backup-dir", Backups()});
    EXPECT_EQ(r.code, 3) << r.err;
    const std::string report = ReportOf(r.err);
    EXPECT_TRUE(Has(report,
                    "written: formGPRS cbGPRS etGPRSphone etAccessPoint etLoginGPRS "
                    "etPswdGPRS etIp\n"))
        << report;
    EXPECT_TRUE(Has(report,
                    "failed: formGPRS.etPort \"3055\" (IPport): the unit refused it "
                    "(ERROR), three times in a row: ОШИБКА! Слишком много ошибока от "
                    "модема!\n"))
        << report;
    // After the third refusal nothing more is tried, so the rest of the page counts as not written
    // and not as failed.
    EXPECT_TRUE(Has(report, "not written: formGPRS etPswd cbMRst\n")) << report;
    // One page was asked for, so the command that restores it names that page alone.
    EXPECT_TRUE(Has(report, " write gprs --in " + BackupOf(r.out) + "\n")) << report;
}

TEST_F(SettingsWrite, ABadFileIsRefusedBeforeAnythingConnects) {
    auto unit = Unit();
    const QByteArray good = DefaultsText();
    // Opening a pipe for reading blocks until somebody writes to it, so the kind of file has to be
    // checked first or t3cli would hang here.
    const std::string fifo = Path("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    QByteArray twice = good;
    // The added line stands before the page's own etPort, so the message names 3055, the value of
    // the second one.
    twice.replace("[formGPRS]\n", "[formGPRS]\netPort=5001\n");
    QByteArray section = good + "[formCommon]\netObjNum=0051\n";
    // Windows-1251 has no "✓": the text goes in after the file became UTF-8.
    QByteArray utf8 = DefaultsText({{"formGPRS", "etLoginGPRS", QStringLiteral("TICK")}});
    utf8 = QByteArray::fromStdString(Cp1251ToUtf8(utf8.toStdString()));
    utf8.replace("TICK", QStringLiteral("имя✓").toUtf8());
    // Ends the file in front of EnPhone3, so the section is there but the keys EnPhone3 to
    // EnPhone10 are missing. The next one ends before the section itself.
    const QByteArray cut = good.left(good.indexOf("EnPhone3="));
    const QByteArray noPhones = good.left(good.indexOf("[EnPhones]"));
    QByteArray huge = good;
    // Fifty times the limit of 1048576 bytes, all in one value.
    huge.replace("etAccessPoint=", "etAccessPoint=" + QByteArray(50 * 1024 * 1024, 'a'));
    // The messages are searched for as parts, so some of them stop before the details, such as the
    // line numbers.
    const struct {
        const char* name;
        QByteArray text;  // empty: the path is `path`
        std::string path;
        std::string message;
    } cases[] = {
        {"object",
         DefaultsText({{"formCommon", "etObjNum", QStringLiteral("70000")}}),
         {},
         "[formCommon] etObjNum=70000: lies outside 0 to 9999, which the unit's field holds"},
        {"object below",
         DefaultsText({{"formCommon", "etObjNum", QStringLiteral("-5")}}),
         {},
         "[formCommon] etObjNum=-5: lies outside 0 to 9999"},
        {"longitude",
         DefaultsText({{"formCommon", "etLon", QStringLiteral("-1")}}),
         {},
         "[formCommon] etLon=-1: lies outside 0 to 65535"},
        {"port",
         DefaultsText({{"formGPRS", "etPort", QStringLiteral("99999999")}}),
         {},
         "[formGPRS] etPort=99999999: lies outside 1 to 65535"},
        {"address",
         DefaultsText({{"formGPRS", "etIp", QStringLiteral("999.1.1.1")}}),
         {},
         "[formGPRS] etIp=999.1.1.1: is no IPv4 address"},
        {"gps period",
         DefaultsText({{"formEvents", "etPeriodgpsS", QStringLiteral("30")}}),
         {},
         "[formEvents] etPeriodgpsS=30: the page makes \"07\" of it"},
        {"on-line time",
         DefaultsText({{"formEvents", "meGPRSTime", QStringLiteral("5000")}}),
         {},
         "[formEvents] meGPRSTime=5000: the page makes \"1092\" of it"},
        {"long text",
         DefaultsText({{"formGPRS", "etLoginGPRS", QString(256, QLatin1Char('a'))}}),
         {},
         "[formGPRS] etLoginGPRS=" + std::string(256, 'a') +
             ": is longer than the 255 characters one command line to the unit carries"},
        {"long secret",
         DefaultsText({{"formGPRS", "etPswd", QStringLiteral("s3cret") + QString(250, u'x')}}),
         {},
         "[formGPRS] etPswd=********: is longer than the 255 characters"},
        {"huge", huge, {}, "is larger than 1048576 bytes"},
        {"key twice", twice, {}, "[formGPRS] etPort=3055: is given twice (lines"},
        {"section twice", section, {}, "[formCommon]: the section is given twice (lines 1 and"},
        {"utf-8", utf8, {}, "holds \"✓\" (U+2713), which Windows-1251 does not have"},
        {"cut", cut, {}, "[EnPhones] EnPhone3: is not in the file; the page writes it"},
        {"no phones", noPhones, {}, "[EnPhones]: the file has no such section"},
        {"fifo", {}, fifo, "is no regular file"},
        {"zero", {}, "/dev/zero", "is no regular file"},
    };
    for (const auto& c : cases) {
        // The pipe and the device are passed by their own paths, as Write can make nothing but
        // regular files.
        const std::string path = c.path.empty() ? Write(c.text, "bad.ini") : c.path;
        const auto r = OnUnit(*unit, {"write", "all", "--in", path});
        EXPECT_EQ(r.code, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << c.name << ": " << r.err;
        EXPECT_TRUE(Has(r.err, "nothing was sent to the unit")) << c.name << ": " << r.err;
        // The overlong password begins with this text, so a message that quoted it would be
        // caught. It has 6 + 250 = 256 characters, one more than a line carries.
        EXPECT_FALSE(Has(r.err, "s3cret")) << c.name;
    }
    // The hints name the option that takes such a file.
    auto r = OnUnit(*unit, {"write", "all", "--in", Write(cases[5].text)});
    // Element 5 is the GPS period. The index depends on the order of the table, so a new case
    // belongs after it.
    EXPECT_TRUE(Has(r.err, "--normalise writes what the pages make of such values")) << r.err;
    r = OnUnit(*unit, {"--json", "write", "all", "--in", Write(cut)});
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["exit"], 2);
    // The eight numbers from EnPhone3 to EnPhone10, each a problem of its own because their
    // section exists.
    EXPECT_EQ(doc["problems"].size(), 8u);
    EXPECT_TRUE(Has(r.err, "--allow-missing takes the page defaults")) << r.err;

    // Nothing went to the unit: it was not even opened.
    EXPECT_TRUE(unit->Lines().empty());
    // Has to stay ahead of the next write, which is a good one and does connect.
    EXPECT_EQ(unit->Connections(), 0);

    // Longer than the field lets one type (30) is no fault: the number goes
    // out whole and reads back so.
    const std::string phone = "+" + std::string(32, '7');
    // The number has 33 characters, more than the field but far below the 255 of a command line.
    r = OnUnit(*unit,
               {"write", "events", "--no-backup", "--in",
                Write(DefaultsText({{"formEvents", "etPhone1", QString::fromStdString(phone)}}),
                      "long.ini")});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(unit->Param("alphon0"), phone);
}

TEST_F(SettingsWrite, NormaliseAndAllowMissingWriteWhatThePagesMakeAndListIt) {
    // In the sleep mode the file has (the write does not set it).
    auto unit = Unit({{"dontsleep", "F0"}});
    // A UTF-8 file from another editor, with a fixing period of 30 days.
    QByteArray text = DefaultsText({{"formEvents", "etPeriodgpsS", QStringLiteral("30")},
                                    {"formGPRS", "etAccessPoint", QStringLiteral("интернет")}});
    // The three bytes are the UTF-8 byte order mark that some editors put first. The reader has to
    // skip it, or the first section would not be recognised.
    text = "\xEF\xBB\xBF" + QByteArray::fromStdString(Cp1251ToUtf8(text.toStdString()));
    const std::string file = Write(text);
    auto r = OnUnit(*unit, {"write", "gprs", "events", "--in", file, "--normalise", "--no-backup"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // Reducing the days to 07 also sets the other field from 10 to 00, so one edit leads to two
    // lines.
    EXPECT_EQ(r.out,
              "formEvents.etPeriodgpsS: the file says \"30\"; the page makes \"07\" of it, and "
              "that is written\n"
              "formEvents.etPeriodgpsM: the file says \"10\"; the page makes \"00\" of it, and "
              "that is written\n");
    // 0x2760 is 10080, the minutes in seven days: 7 * 24 * 60.
    EXPECT_EQ(unit->Param("periodgps"), "2760") << "seven days";
    // One byte for each of the eight letters, although the file had two for each.
    EXPECT_EQ(unit->Param("GAPN"), "\xE8\xED\xF2\xE5\xF0\xED\xE5\xF2") << "in Windows-1251";

    // diff: the file's own value, and what the page makes of it.
    r = OnUnit(*unit, {"diff", "events", "--in", file});
    // The unit holds just what the page makes of the file, yet this still counts as a difference,
    // because the file's own value is another one.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out,
              "formEvents.etPeriodgpsS: unit \"07\", file \"30\", the page makes \"07\"\n"
              "formEvents.etPeriodgpsM: unit \"00\", file \"10\", the page makes \"00\"\n");

    // A file cut after the second engineering number.
    QByteArray phones = DefaultsText({{"EnPhones", "EnPhone1", QStringLiteral("+79001110001")},
                                      {"EnPhones", "EnPhone2", QStringLiteral("+79001110002")}});
    // Gives the unit a number that the cut file does not mention, so that a default really sent
    // can be told from a key passed over.
    ASSERT_TRUE(unit->SetParam("ing5", "+79009999999"));
    phones = phones.left(phones.indexOf("EnPhone3="));
    r = OnUnit(*unit, {"--json", "write", "phones", "--in", Write(phones, "cut.ini"),
                       "--allow-missing", "--no-backup"});
    EXPECT_EQ(r.code, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    // EnPhone3 to EnPhone10. "file" is null for them because the file gave no value, which is not
    // the same as an empty one.
    ASSERT_EQ(doc["defaulted"].size(), 8u) << r.out;
    EXPECT_EQ(doc["defaulted"][0]["key"], "EnPhone3");
    EXPECT_TRUE(doc["defaulted"][0]["file"].is_null());
    EXPECT_EQ(doc["defaulted"][0]["sent"], "");
    EXPECT_EQ(unit->Param("ing1"), "+79001110002");
    // An empty number goes out as a single blank, since the bare name would be a query and leave
    // the old number in place.
    EXPECT_EQ(unit->Param("ing5"), " ") << "the page default, an empty number";
}

TEST_F(SettingsWrite, APageRulesChangeBeforeSendingIsANoteNotADifference) {
    // No engineering number, yet the switch and the dispatcher on: the
    // write sends both off, and the unit holds exactly that.
    auto unit = Unit({{"enaing", "00"}, {"disp", "00"}});
    // Both radio buttons are set, so that the file does not contradict itself.
    const std::string file =
        Write(DefaultsText({{"formPhones", "cbPhones", QStringLiteral("1")},
                            {"formPhones", "rbDispOn", QStringLiteral("1")},
                            {"formPhones", "rbDispOff", QStringLiteral("0")}}));
    auto r = OnUnit(*unit, {"write", "phones", "--in", file, "--no-backup"});
    // The read-back is compared with what was sent and not with the file. Measured against the
    // file this would be code 4.
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "formPhones.cbPhones: the file says 1; no engineering number is set, so it was sent "
              "off\n"
              "formPhones.rbDispOff: the file says 0; the engineering numbers are off, so the "
              "dispatcher link was sent off\n"
              "formPhones.rbDispOn: the file says 1; the engineering numbers are off, so the "
              "dispatcher link was sent off\n");
    // FF is off. The unit started with 00, so the change shows that the write did reach it.
    EXPECT_EQ(unit->Param("enaing"), "FF");
    EXPECT_EQ(unit->Param("disp"), "FF");

    // The unit already holds the right values, but the notes come again: they depend on the file
    // and the page's rule, not on the unit.
    r = OnUnit(*unit, {"--json", "write", "phones", "--in", file, "--no-backup"});
    EXPECT_EQ(r.code, 0);
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_TRUE(doc["verified"]);
    EXPECT_TRUE(doc["differences"].empty());
    // Every line the page write sent was taken: the switch, ten numbers, the dispatcher.
    EXPECT_EQ(doc["written"].size(), 15u) << r.out;
    EXPECT_EQ(doc["written"][1], "formPhones.EnPhones/EnPhone1");
    EXPECT_TRUE(doc["not_written"].empty());
    EXPECT_TRUE(doc["failed"].empty());
    ASSERT_EQ(doc["notes"].size(), 3u);
    EXPECT_EQ(doc["notes"][0]["key"], "cbPhones");
    EXPECT_EQ(doc["notes"][0]["file"], "1");
    // The document gives both sides as strings: the file's 1 and the 0 that went out in its place.
    EXPECT_EQ(doc["notes"][0]["sent"], "0");
}
