// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli's settings-file commands as processes against the in-process
// stand-in: a whole unit copied into a second one through a file, the
// backup that comes first, a parameter the unit keeps unchanged found by
// the read-back, bad files refused before a byte is sent, diff on equal and
// differing units, the JSON documents parsed back, and a file saved by the
// real window and by t3cli from the same unit byte for byte the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/MainWindow.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/PageTestHost.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

using namespace t3proc;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A file that cannot be opened reads as empty, just like an empty one. A test that compares two
// files must therefore first assert that one of them holds something, or two missing files would
// pass as equal.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mask drops the file type bits, so a regular file's 0100600 becomes 0600 and compares
// directly with a permission literal.
mode_t ModeOf(const std::string& path) {
    // Zeroed first because the result of stat is not checked: for a missing path the mode comes
    // out as 0 and fails the comparisons with 0600 and 0700.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// A stand-in unit on a cable pty, with the presets given.
std::unique_ptr<t3sim::Simulator> Unit(
    const std::vector<std::pair<std::string, std::string>>& presets = {},
    const std::vector<std::string>& frozen = {}) {
    t3sim::Options o;
    o.latencyMs = 2;
    o.presets = presets;
    // A frozen parameter is answered with OK and yet keeps its value, which is a failure that
    // shows up only when the value is read back.
    o.frozen = frozen;
    auto sim = std::make_unique<t3sim::Simulator>(o);
    std::string error;
    // ASSERT_TRUE cannot stand here, as it returns without a value. The failure is recorded and
    // the caller still gets the object, though it has not started.
    if (!sim->Start(&error))
        ADD_FAILURE() << error;
    return sim;
}

// Puts the port in front of the command and waits for t3cli to end. Runs on one unit therefore
// follow one another, and the store can be inspected as soon as this returns.
TCliResult On(const t3sim::Simulator& sim, Args command) {
    Args a{"--port", sim.DevicePath()};
    a.insert(a.end(), command.begin(), command.end());
    return t3proc::Cli(a);
}

// The parameter store without what a settings file does not carry (the
// raised flags, which are read, not written).
std::map<std::string, std::string> Settings(const t3sim::Simulator& sim) {
    // This is a copy, so the erase below leaves the unit's own store alone.
    auto params = sim.Params();
    params.erase("MFLAG");
    return params;
}

// GoogleTest makes a new fixture object for every test, so the tests cannot see one another's
// files, and the directory goes away with the object.
class SettingsFiles : public ::testing::Test {
  protected:
    // Gives a name inside the directory without creating anything, which also serves for files
    // that must not exist.
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

// A settings file as the pages save it with their defaults, with one
// value changed; the pages as a window would have them before a connection.
std::string DefaultsFile(const std::string& path, const QString& section, const QString& key,
                         const QString& value) {
    TPageSetFixture f;
    for (TformIncl* page : f.pages)
        page->LoadDefaults();
    // The pages write their defaults into the file first and the one changed value goes in after
    // them. In the other order SavePages would put the default back over it.
    TIniFile ini(QString::fromStdString(path));
    SavePages(f.pages, ini);
    if (!key.isEmpty())
        ini.WriteString(section, key, value);
    // EXPECT and not ASSERT, since the function returns a value.
    EXPECT_TRUE(ini.Save(TFileAccess::NewPrivate));
    return path;
}

}  // namespace

// The copy is proved on the stores of the two units and not on t3cli's word: what the first one
// gave to the file must stand in the second one afterwards.
TEST_F(SettingsFiles, ReadAllOutThenWriteAllInCopiesTheUnitAfterABackupOfTheOther) {
    // The first unit has been set up by the program before: its empty
    // texts hold the one blank an empty text is written as.
    auto first = Unit({{"object", "0050"},
                       {"alphon1", " "},
                       {"ing0", " "},
                       {"ing1", " "},
                       {"ing3", " "},
                       {"ing4", " "},
                       {"ing5", " "},
                       {"ing6", " "},
                       {"ing7", " "},
                       {"ing8", " "},
                       {"ing9", " "},
                       {"latit", "00E7"},
                       {"gprsena", "00"},
                       {"gprspswd", "s3cret"},
                       {"IPport", "5001"},
                       {"ing2", "+79005556677"},
                       {"alphon0", "+79001112233"},
                       {"flagact", "0001"},
                       {"periodgsm", "005A"}});
    auto second = Unit();
    const std::string file = Path("unit.ini");
    auto r = On(*first, {"read", "all", "--out", file});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // A saved settings file carries the GPRS password in plain text, hence access for the owner
    // alone.
    EXPECT_EQ(ModeOf(file), 0600u);
    // Taken before the write, which changes these values for good.
    const std::map<std::string, std::string> before = Settings(*second);

    // Just a name so far: t3cli has to create the directory itself, and its mode is checked below.
    const std::string backups = Path("backups");
    r = On(*second, {"write", "all", "--in", file, "--backup-dir", backups});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(Settings(*second), Settings(*first));

    // The backup holds what the second unit held, readable by its owner only.
    ASSERT_EQ(r.out.rfind("backup: " + backups + "/356938035643809_", 0), 0u) << r.out;
    // "backup: " has 8 characters, so the path starts at 8 and ends before the newline. With
    // "backup: /a\n" the newline is at 10 and the length is 10 - 8 = 2, which gives "/a".
    const std::string backup = r.out.substr(8, r.out.find('\n') - 8);
    EXPECT_EQ(r.out, "backup: " + backup + "\n") << "nothing failed, nothing differs";
    EXPECT_EQ(ModeOf(backups), 0700u);
    EXPECT_EQ(ModeOf(backup), 0600u);
    const TIniFile saved(QString::fromStdString(backup));
    // The "?" is what a missing key would give. It keeps a key that is absent apart from one that
    // is there with an empty value, which matters for EnPhone3 below.
    EXPECT_EQ(saved.ReadString("formCommon", "etObjNum", "?"), QString::number(1));
    EXPECT_EQ(saved.ReadString("formCommon", "etLat", "?"), QStringLiteral("230"));
    EXPECT_EQ(saved.ReadString("formGPRS", "etPort", "?"), QStringLiteral("5000"));
    EXPECT_EQ(saved.ReadString("EnPhones", "EnPhone3", "?"), QString());
    EXPECT_EQ(before.at("object"), "0001");
    // The pages it wrote only: no flags, history or GPS page.
    for (const char* section : {"formFlags", "formHistory", "formGPS"})
        EXPECT_FALSE(saved.SectionExists(QString::fromLatin1(section))) << section;
    for (const char* section : {"formCommon", "formGPRS", "formEvents", "formPhones", "EnPhones"})
        EXPECT_TRUE(saved.SectionExists(QString::fromLatin1(section))) << section;
}

TEST_F(SettingsFiles, AParameterTheUnitKeepsUnchangedIsListedByTheReadBack) {
    // The unit holds latitude 230 and will not let go of it, while the file asks for 231.
    auto unit = Unit({}, {"latit"});
    const std::string file =
        DefaultsFile(Path("defaults.ini"), "formCommon", "etLat", QStringLiteral("231"));
    const auto r = On(*unit, {"--json", "write", "all", "--in", file, "--no-backup"});
    // Code 4 means that the unit took the lines but a value read back differs. A refusal by the
    // unit would show in "failed" instead.
    EXPECT_EQ(r.code, 4) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["command"], "write");
    EXPECT_EQ(doc["exit"], 4);
    EXPECT_TRUE(doc["backup"].is_null());
    EXPECT_TRUE(doc["failed"].empty()) << "the unit answered OK";
    EXPECT_TRUE(doc["verified"]);
    // Asserted because the next line takes element 0. One entry also means that the other
    // parameters read back as they were written.
    ASSERT_EQ(doc["differences"].size(), 1u) << doc.dump(2);
    const auto& d = doc["differences"][0];
    EXPECT_EQ(d["page"], "formCommon");
    EXPECT_EQ(d["key"], "etLat");
    EXPECT_EQ(d["written"], "231");
    EXPECT_EQ(d["read"], "230");
    // Everything else the defaults hold went in.
    EXPECT_EQ(unit->Param("object"), "0050");

    // As text: the parameter with both values.
    const auto text = On(*unit, {"write", "common", "--in", file, "--no-backup"});
    EXPECT_EQ(text.code, 4);
    // The whole output is compared, so an extra line about another parameter would fail here too.
    EXPECT_EQ(text.out, "formCommon.etLat: written \"231\", read back \"230\"\n");
}

TEST_F(SettingsFiles, ABadFileIsNamedAndNothingIsSent) {
    auto unit = Unit();
    // The values fail in different ways: "5O" ends in a letter, "12" is a number but beyond the
    // list's last item 10, "yes" is no 1 or 0, and "7x" has something after its digits.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"formCommon", "etObjNum", "5O", "[formCommon] etObjNum=5O: is no whole number"},
        {"formGPRS", "cbMRst", "12", "[formGPRS] cbMRst=12: is no item of the list (0 to 10)"},
        {"formGPRS", "cbGPRS", "yes", "[formGPRS] cbGPRS=yes: is no whole number (1 or 0)"},
        {"formEvents", "etPeriodgsmM", "7x", "[formEvents] etPeriodgsmM=7x: is no whole number"},
    };
    for (const auto& c : cases) {
        // Each case writes the same path again, from fresh defaults with a single bad value, so
        // one case's fault does not reach the next.
        const std::string file =
            DefaultsFile(Path("bad.ini"), c.section, c.key, QString::fromLatin1(c.value));
        // diff changes nothing in the unit, yet it has to check the file just as early as write
        // does.
        for (const char* command : {"write", "diff"}) {
            const auto r = On(*unit, {command, "all", "--in", file});
            EXPECT_EQ(r.code, 2) << command << " " << c.key;
            EXPECT_TRUE(Has(r.err, file + ": " + c.message)) << r.err;
            EXPECT_TRUE(Has(r.err, "nothing was sent to the unit")) << r.err;
        }
    }
    // A page the file lacks, and no file at all.
    const std::string partial = Path("partial.ini");
    {
        QFile f(QString::fromStdString(partial));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // formCommon is given with its keys and formGPRS is left out altogether.
        f.write("[formCommon]\netObjNum=1\netLat=1\netLon=1\netPI=1\ncbSgl=1\ncbFixtrid=1\n");
    }
    auto r = On(*unit, {"--json", "write", "common", "gprs", "--in", partial});
    EXPECT_EQ(r.code, 2);
    const auto doc = nlohmann::json::parse(r.out);
    // A missing section is one problem with a null key, not one problem for each key the page
    // would have had.
    ASSERT_EQ(doc["problems"].size(), 1u) << r.out;
    EXPECT_EQ(doc["problems"][0]["section"], "formGPRS");
    EXPECT_TRUE(doc["problems"][0]["key"].is_null());
    r = On(*unit, {"write", "all", "--in", Path("none.ini")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err, "cannot read")) << r.err;

    // Placed last so that it covers every run above. The streamed front() is evaluated only when
    // the check fails, that is when there is a line to show.
    EXPECT_TRUE(unit->Lines().empty()) << unit->Lines().front();
    EXPECT_EQ(unit->Connections(), 0);
}

TEST_F(SettingsFiles, DiffSaysNothingForTheSameUnitAndEachValueThatDiffers) {
    auto unit = Unit({{"gprspswd", "s3cret"}, {"ing4", "+79001234567"}});
    const std::string file = Path("unit.ini");
    auto r = On(*unit, {"read", "all", "--out", file});
    ASSERT_EQ(r.code, 0) << r.err;

    // First the case without a difference, which must be silent and return 0, as a script would
    // expect of diff.
    r = On(*unit, {"diff", "all", "--in", file});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");

    ASSERT_TRUE(unit->SetParam("object", "0051"));
    ASSERT_TRUE(unit->SetParam("gprspswd", "other"));
    ASSERT_TRUE(unit->SetParam("ing4", "+79007654321"));
    r = On(*unit, {"diff", "all", "--in", file});
    EXPECT_EQ(r.code, 1) << r.err;
    // The unit counts its numbers from 0 and the file from 1, so ing4 appears as EnPhone5. The
    // password line shows that the two values differ without giving either away.
    EXPECT_EQ(r.out,
              "formCommon.etObjNum: unit \"51\", file \"1\"\n"
              "formGPRS.etPswdGPRS: unit ********, file ********\n"
              "formPhones.EnPhones/EnPhone5: unit \"+79007654321\", file \"+79001234567\"\n");

    // Limited to the GPRS page, so of the three differences only the password remains, and with
    // --show-secrets both of its values are readable.
    r = On(*unit, {"--json", "diff", "gprs", "--in", file, "--show-secrets"});
    EXPECT_EQ(r.code, 1) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["command"], "diff");
    EXPECT_EQ(doc["pages"], nlohmann::json::array({"formGPRS"}));
    ASSERT_EQ(doc["differences"].size(), 1u);
    EXPECT_EQ(doc["differences"][0]["unit"], "other");
    EXPECT_EQ(doc["differences"][0]["file"], "s3cret");
}

TEST_F(SettingsFiles, DiffAsATableShowsEveryParameterWithTheDifferencesMarked) {
    auto unit = Unit({{"gprspswd", "s3cret"}});
    const std::string file = Path("unit.ini");
    auto r = On(*unit, {"read", "all", "--out", file});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(unit->SetParam("object", "0051"));
    ASSERT_TRUE(unit->SetParam("gprspswd", "other"));

    r = On(*unit, {"diff", "all", "--in", file, "--format", "table"});
    EXPECT_EQ(r.code, 1) << r.err;
    std::vector<std::string> lines;
    // Cuts the output at its newlines: "a\nb\n" gives "a" from 0 to 1 and "b" from 2 to 3, then
    // the search from 4 finds nothing and ends the loop. Text after the last newline would be left
    // out.
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    // Two parameters differ, so this many lines can only come from showing the equal ones as well.
    ASSERT_GT(lines.size(), 50u) << r.out;
    EXPECT_TRUE(Has(lines[0], "Страница") && Has(lines[0], "Параметр") && Has(lines[0], "Блок") &&
                Has(lines[0], "Файл") && Has(lines[0], "Примечание"))
        << lines[0];
    // The columns line up on a terminal: each value starts where its title
    // does, counted in characters.
    const auto column = [](const std::string& line, const char* part) {
        // A Cyrillic letter takes two bytes in UTF-8 and "≠" three, so byte offsets in a row and
        // in the title line would not agree. In a QString each of these characters counts as one.
        // A part that is not found gives -1.
        return QString::fromStdString(line).indexOf(QString::fromUtf8(part));
    };
    const auto unitColumn = column(lines[0], "Блок");
    std::vector<std::string> marked;
    for (const std::string& line : lines)
        if (line.rfind("≠", 0) == 0)
            marked.push_back(line);
    // Must stop the test when it fails, as marked[0] and marked[1] are used below.
    ASSERT_EQ(marked.size(), 2u) << r.out;
    EXPECT_TRUE(Has(marked[0], "Номер объекта")) << marked[0];
    // The blank after 51 belongs to the padding of the column.
    EXPECT_EQ(column(marked[0], "51 "), unitColumn) << marked[0];
    EXPECT_TRUE(Has(marked[1], "Пароль пользователя GPRS")) << marked[1];
    EXPECT_FALSE(Has(r.out, "s3cret") || Has(r.out, "other")) << "the passwords are masked";
    EXPECT_TRUE(Has(r.out, "\n   Общие")) << "an equal row has no mark";

    r = On(*unit, {"diff", "all", "--in", file, "--format", "table", "--show-secrets"});
    EXPECT_TRUE(Has(r.out, "other") && Has(r.out, "s3cret")) << r.out;

    // An unknown format, and a known one that contradicts --json: both are refused as usage errors
    // that name the option.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"diff", "all", "--in", file, "--format", "xml"},
          std::vector<std::string>{"--json", "diff", "all", "--in", file, "--format", "table"}}) {
        r = On(*unit, bad);
        EXPECT_EQ(r.code, 2) << r.out << r.err;
        EXPECT_TRUE(Has(r.err, "--format")) << r.err;
    }
}

TEST(SettingsFileJson, EveryDocumentParsesBackWithTheSecretsMasked) {
    auto unit = Unit({{"gprspswd", "s3cret"}, {"object", "0050"}});
    auto r = On(*unit, {"--json", "read", "common", "gprs"});
    EXPECT_EQ(r.code, 0) << r.err;
    auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["command"], "read");
    EXPECT_EQ(doc["exit"], 0);
    EXPECT_FALSE(Has(r.out, "s3cret"));
    // The two flags gather over all pages, because the object number and the password stand on
    // different ones.
    bool object = false;
    bool secret = false;
    // Each page's parameters by INI key, numbers as numbers.
    for (const auto& page : doc["pages"])
        for (const auto& v : page["parameters"]) {
            // The store holds "0050" and the document must hold the number 50. Were it a string,
            // the comparison would be false and not an error.
            object = object || (v["key"] == "etObjNum" && v["value"] == 50 && v["mark"] == "read");
            secret = secret || (v["key"] == "etPswdGPRS" && v["value"] == "********");
        }
    EXPECT_TRUE(object && secret) << r.out;
    EXPECT_TRUE(doc["failed"].empty());

    r = On(*unit, {"--json", "info"});
    doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["imei"], "356938035643809");
    EXPECT_EQ(doc["build"], 82);
    EXPECT_EQ(doc["link"], "cable");

    // A mistake in the command line is a document too, and connects nowhere.
    r = t3proc::Cli({"--port", "/nonexistent/tty", "--json", "write", "flags", "--in", "x.ini"});
    // The port does not exist, so a usage error here shows that the command line is judged before
    // the port is opened. The flags page can be read but not written.
    EXPECT_EQ(r.code, 2);
    doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["command"], "write");
    EXPECT_EQ(doc["exit"], 2);
    EXPECT_TRUE(Has(doc["error"]["message"].get<std::string>(), "formFlags")) << r.out;
    EXPECT_EQ(doc["error"]["code"], "usage");
    // With --json the text for a person still goes to standard error, which leaves standard output
    // a single document.
    EXPECT_TRUE(Has(r.err, "Try 't3cli --help'."));
    r = t3proc::Cli({"--json", "--port", "/nonexistent/tty", "bogus"});
    doc = nlohmann::json::parse(r.out);
    // No known command was recognised, so there is none to name.
    EXPECT_TRUE(doc["command"].is_null());
}

TEST_F(SettingsFiles, TheWindowAndT3cliSaveTheSameBytesFromTheSameUnit) {
    auto unit = Unit({{"object", "0077"},
                      {"gprsena", "FF"},
                      {"gprspswd", "s3cret"},
                      {"ing1", "+79005556677"},
                      {"alphon1", "+79001112233"},
                      {"allogic", "21"}});
    const QString byWindow = QString::fromStdString(Path("window.ini"));
    {
        // Declared before the window, which is given a reference to it, and so destroyed after it.
        TScriptedDialogs dialogs;
        TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()),
                         dialogs);
        window.PresetConnection(QString::fromStdString(unit->DevicePath()), QString(), true, true);
        window.Connect();
        ASSERT_TRUE(window.Connected());
        window.ReadAll();
        // Reading goes on while events are handled, and the closing message is the sign that it is
        // over.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return dialogs.notes.contains(
                    QStringLiteral("message T3config: Чтение настроек завершено"));
            },
            120000));
        auto* readAll = window.findChild<QAction*>(QStringLiteral("tbtnReadAll"));
        // The message can come before the window is ready for the next action, so the button is
        // awaited as well.
        ASSERT_TRUE(WaitUntil([&] { return readAll->isEnabled(); }));
        // The answer to the file dialog has to be waiting before SaveSettings asks for it.
        dialogs.paths.push_back(byWindow);
        window.SaveSettings();
        // Gives up the port, which t3cli opens next.
        window.Disconnect();
    }
    const std::string byCli = Path("cli.ini");
    const auto r = On(*unit, {"read", "all", "--out", byCli});
    ASSERT_EQ(r.code, 0) << r.err;
    const QByteArray windowBytes = ReadBytes(byWindow);
    ASSERT_FALSE(windowBytes.isEmpty());
    EXPECT_TRUE(windowBytes.contains("etPswdGPRS=s3cret"));
    // Compared byte by byte, so order of keys, line ends and encoding count as much as the values.
    EXPECT_EQ(ReadBytes(QString::fromStdString(byCli)).toStdString(), windowBytes.toStdString());
}
