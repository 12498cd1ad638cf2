// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli and the unit registry, as processes against the in-process stand-in:
// a read, a write with its backup and read-back, a history download and a
// firmware write recorded; the timeline and the units list read back; a
// recorded configuration written back into the unit; the registry on a
// PostgreSQL server named on the command line; a locked registry that lets
// the command run and says what it did not record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <set>

#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/PgServer.h"

using namespace t3proc;
using nlohmann::json;

namespace {

const std::string Imei = "356938035643809";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

QByteArray ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<t3sim::Simulator> Unit(int history = 0) {
    t3sim::Options o;
    o.latencyMs = 2;
    o.history = history;
    o.presets = {{"object", "0050"}};
    auto sim = std::make_unique<t3sim::Simulator>(o);
    std::string error;
    if (!sim->Start(&error))
        ADD_FAILURE() << error;
    return sim;
}

TCliResult On(const t3sim::Simulator& sim, Args command, Args global = {}) {
    Args a{"--port", sim.DevicePath()};
    a.insert(a.end(), global.begin(), global.end());
    a.insert(a.end(), command.begin(), command.end());
    return Cli(a);
}

json Json(const TCliResult& r) {
    const json doc = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out << r.err;
    return doc;
}

// The registry the tool uses by default, under the test's own data folder.
std::string DefaultRegistry() {
    return qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/t3config/registry.sqlite";
}

void WriteSettingsFile(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The settings the tool reads for itself ([Registry]), in its settings folder.
void ProgramSettings(const QByteArray& text) {
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/t3config");
    QDir().mkpath(dir);
    WriteSettingsFile((dir + QStringLiteral("/current.ini")).toStdString(), text);
}

class RegistryCommands : public ::testing::Test {
  protected:
    // A registry and settings of each case's own.
    void SetUp() override {
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(RegistryCommands, ReadWriteHistoryRecordedAndAConfigurationWrittenBack) {
    auto unit = Unit(40);
    const std::string first = Path("first.ini");
    auto r = On(*unit, {"read", "all", "--out", first});
    ASSERT_EQ(r.code, 0) << r.err;

    QByteArray changed = ReadBytes(first);
    ASSERT_TRUE(changed.contains("etObjNum=50\n"));
    changed.replace("etObjNum=50\n", "etObjNum=77\n");
    const std::string second = Path("second.ini");
    WriteSettingsFile(second, changed);
    r = On(*unit, {"write", "common", "--in", second, "--backup-dir", Path("backups")});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    r = On(*unit, {"history", "--all", "--out", Path("track.csv")});
    ASSERT_EQ(r.code, 0) << r.err;

    r = Cli({"--json", "units"});
    ASSERT_EQ(r.code, 0) << r.err;
    json doc = Json(r);
    ASSERT_EQ(doc["units"].size(), 1u) << r.out;
    EXPECT_EQ(doc["units"][0]["imei"], Imei);
    EXPECT_EQ(doc["units"][0]["object"], "77");
    EXPECT_EQ(doc["units"][0]["last_result"], "done");

    r = Cli({"unit", Imei, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    doc = Json(r);
    const json& sessions = doc["sessions"];
    ASSERT_EQ(sessions.size(), 3u) << r.out;
    for (const json& s : sessions) {
        EXPECT_EQ(s["link"], "cable");
        EXPECT_EQ(s["port"], unit->DevicePath());
        EXPECT_EQ(s["result"], "done");
        EXPECT_TRUE(s["program"].get<std::string>().rfind("t3cli ", 0) == 0);
        EXPECT_FALSE(s["login"].get<std::string>().empty());
    }
    const json& read = sessions[0]["events"][0];
    EXPECT_EQ(read["kind"], "read");
    EXPECT_EQ(read["detail"]["file"], first);
    EXPECT_TRUE(read["complete"].get<bool>());
    ASSERT_EQ(sessions[1]["events"].size(), 2u);
    const json& backup = sessions[1]["events"][0];
    const json& write = sessions[1]["events"][1];
    EXPECT_EQ(backup["kind"], "backup");
    EXPECT_TRUE(Has(backup["detail"]["file"].get<std::string>(), Path("backups") + "/" + Imei));
    EXPECT_EQ(write["kind"], "write");
    EXPECT_EQ(write["result"], "done");
    EXPECT_EQ(write["detail"]["file"], second);
    EXPECT_EQ(write["detail"]["backup"], backup["detail"]["file"]);
    EXPECT_TRUE(write["detail"]["verified"].get<bool>());
    EXPECT_EQ(write["detail"]["differences"].size(), 0u);
    ASSERT_EQ(write["changes"].size(), 1u) << write.dump();
    EXPECT_EQ(write["changes"][0]["key"], "etObjNum");
    EXPECT_EQ(write["changes"][0]["before"], "50");
    EXPECT_EQ(write["changes"][0]["after"], "77");
    const json& history = sessions[2]["events"][0];
    EXPECT_EQ(history["kind"], "history");
    EXPECT_EQ(history["detail"]["range"], "all");
    EXPECT_EQ(history["detail"]["records"], 40);
    EXPECT_EQ(history["detail"]["file"], Path("track.csv"));

    // The configuration as it stood after the read: byte for byte what the
    // read saved, and written back into the unit by the ordinary write.
    const std::string restored = Path("restored.ini");
    r = Cli({"unit", Imei, "--config", "--at", read["at"].get<std::string>(), "--out", restored});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(restored), ReadBytes(first));
    EXPECT_EQ(unit->Params().at("object"), "0077");
    r = On(*unit, {"write", "all", "--in", restored, "--no-backup"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(unit->Params().at("object"), "0050");

    // The last whole configuration is the one just written.
    r = Cli({"unit", Imei, "--config"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "(write: formCommon, formGPRS, formEvents, formPhones)")) << r.err;
    EXPECT_TRUE(Has(r.out, "[formCommon]\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "etObjNum=50\n"));

    r = Cli({"unit", "356938035643817"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "not in the registry")) << r.err;
    r = Cli({"unit", Imei, "--config", "--at", "2001-01-01", "--out", Path("none.ini")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "no whole configuration recorded")) << r.err;
}

TEST_F(RegistryCommands, ALineLostInTheMiddleIsRecordedWithWhyAndWhatWasRead) {
    auto unit = Unit();
    std::string error;
    ASSERT_TRUE(unit->AddFault("close@cmd:zact", &error)) << error;
    auto r = On(*unit, {"read", "all", "--out", Path("all.ini")});
    ASSERT_EQ(r.code, 3) << r.err;

    r = Cli({"--json", "unit", Imei});
    ASSERT_EQ(r.code, 0) << r.err;
    const json doc = Json(r);
    ASSERT_EQ(doc["sessions"].size(), 1u);
    const json& s = doc["sessions"][0];
    EXPECT_EQ(s["result"], "line-lost");
    EXPECT_FALSE(s["reason"].get<std::string>().empty());
    ASSERT_EQ(s["events"].size(), 1u);
    EXPECT_EQ(s["events"][0]["kind"], "read");
    EXPECT_EQ(s["events"][0]["result"], "incomplete");
    EXPECT_FALSE(s["events"][0]["complete"].get<bool>());
    EXPECT_EQ(s["events"][0]["detail"]["file"], nullptr) << "the file was left as it was";
    EXPECT_EQ(Cli({"unit", Imei, "--config"}).code, 1) << "no whole configuration";
}

TEST_F(RegistryCommands, AFirmwareWriteIsRecordedWithItsImageAndBlocks) {
    // Three blocks of an Intel HEX file, written by the service procedure.
    std::string hex;
    for (int row = 0; row < 20; ++row) {
        char record[64];
        int sum = 0x10 + ((row * 16) >> 8) + ((row * 16) & 0xFF);
        std::string data;
        for (int i = 0; i < 16; ++i) {
            const int b = (row * 16 + i) & 0xFF;
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", b);
            data += pair;
            sum += b;
        }
        std::snprintf(record, sizeof record, ":10%04X00%s%02X\n", row * 16, data.c_str(),
                      (0x100 - (sum & 0xFF)) & 0xFF);
        hex += record;
    }
    hex += ":00000001FF\n";
    const std::string image = Path("image.hex");
    WriteSettingsFile(image, QByteArray::fromStdString(hex));
    auto unit = Unit();
    auto r = On(*unit, {"flash", "--image", image, "--yes"});
    ASSERT_EQ(r.code, 0) << r.err;

    r = Cli({"--json", "unit", Imei});
    ASSERT_EQ(r.code, 0) << r.err;
    const json doc = Json(r);
    ASSERT_EQ(doc["sessions"].size(), 1u);
    ASSERT_EQ(doc["sessions"][0]["events"].size(), 1u);
    const json& flash = doc["sessions"][0]["events"][0];
    EXPECT_EQ(flash["kind"], "flash");
    EXPECT_EQ(flash["result"], "done");
    EXPECT_EQ(flash["detail"]["source"], "file");
    EXPECT_EQ(flash["detail"]["image"], image);
    EXPECT_EQ(flash["detail"]["fileSha256"],
              QCryptographicHash::hash(QByteArray::fromStdString(hex), QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString())
        << "the file's own SHA-256, as sha256sum prints it";
    // The image's identity is that of its blocks, which a resume is tied to.
    EXPECT_EQ(flash["detail"]["identity"].get<std::string>().size(), 64u);
    EXPECT_NE(flash["detail"]["identity"], flash["detail"]["fileSha256"]);
    EXPECT_EQ(flash["detail"]["blocks"], 3);
    EXPECT_EQ(flash["detail"]["written"], 3);
    EXPECT_EQ(flash["detail"]["resumed"], false);
}

TEST_F(RegistryCommands, OnAPostgresServerNamedOnTheCommandLine) {
    TPgServer pg;
    ASSERT_TRUE(pg.Ready()) << pg.Error().toStdString();
    const std::string url = pg.Url().toStdString();
    auto unit = Unit();
    auto r = On(*unit, {"read", "common", "--out", Path("common.ini")}, {"--registry", url});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "registry:")) << r.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(DefaultRegistry())));

    r = Cli({"--registry", url, "--json", "unit", Imei});
    ASSERT_EQ(r.code, 0) << r.err;
    const json doc = Json(r);
    ASSERT_EQ(doc["sessions"].size(), 1u);
    EXPECT_EQ(doc["sessions"][0]["events"][0]["kind"], "read");

    // The same server named in the settings; a password given in the URL is
    // refused before anything connects.
    ProgramSettings(QByteArray("[Registry]\nUrl=") + pg.Url().toUtf8() + "\n");
    r = Cli({"units"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.out, Imei)) << r.out;
    r = On(*unit, {"info"}, {"--registry", "postgresql://t3:hunter2@localhost/t3"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err, "--registry: the registry URL holds a password")) << r.err;
    EXPECT_FALSE(Has(r.err, "hunter2"));
}

TEST_F(RegistryCommands, ALockedRegistryLetsTheCommandRunAndSaysWhatWentUnrecorded) {
    ProgramSettings("[Registry]\nLockWait=200\nWaitAtEnd=300\n");
    ASSERT_EQ(Cli({"units"}).code, 0);  // the registry exists now
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    db.setDatabaseName(QString::fromStdString(DefaultRegistry()));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));

    auto unit = Unit();
    auto r = On(*unit, {"read", "common", "--out", Path("common.ini")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("common.ini"))));
    EXPECT_TRUE(Has(r.err, "registry: cannot record in SQLite " + DefaultRegistry())) << r.err;
    EXPECT_TRUE(Has(r.err, "locked")) << r.err;
    EXPECT_TRUE(Has(r.err, "registry: 3 records not recorded")) << r.err;
    EXPECT_TRUE(Has(r.err, "(session, read, session end)")) << r.err;

    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    r = Cli({"--json", "units"});
    EXPECT_EQ(Json(r)["units"].size(), 0u);

    // Switched off, nothing is recorded and nothing is said.
    r = On(*unit, {"read", "common", "--out", Path("again.ini")}, {"--no-registry"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "registry")) << r.err;
    EXPECT_EQ(Json(Cli({"--json", "units"}))["units"].size(), 0u);
}

// Every text the registry's tables hold, for a look for a password in it.
std::string AllStoredText(const std::string& path) {
    std::string all;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "peek");
        db.setDatabaseName(QString::fromStdString(path));
        EXPECT_TRUE(db.open());
        for (const char* sql :
             {"SELECT settings || changes FROM configurations", "SELECT detail FROM events"}) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QString::fromLatin1(sql)));
            while (q.next())
                all += q.value(0).toByteArray().toStdString() + '\n';
        }
    }
    QSqlDatabase::removeDatabase("peek");
    return all;
}

TEST_F(RegistryCommands, PasswordsAreSealedAtRestAndUnknownWithoutTheirKey) {
    auto unit = Unit();
    const std::string read = Path("read.ini");
    ASSERT_EQ(On(*unit, {"read", "all", "--out", read}).code, 0);
    QByteArray first = ReadBytes(read);
    ASSERT_TRUE(first.contains("etPswdGPRS=\n") && first.contains("etPswd=\n")) << first.data();
    first.replace("etPswdGPRS=\n", "etPswdGPRS=apnSecret7\n")
        .replace("etPswd=\n", "etPswd=srvSecret8\n");
    const std::string withPasswords = Path("with.ini");
    WriteSettingsFile(withPasswords, first);
    auto r = On(*unit, {"write", "all", "--in", withPasswords, "--no-backup"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_EQ(unit->Params().at("gprspswd"), "apnSecret7");
    QByteArray other = first;
    other.replace("apnSecret7", "apnOther").replace("srvSecret8", "srvOther");
    const std::string otherFile = Path("other.ini");
    WriteSettingsFile(otherFile, other);
    ASSERT_EQ(On(*unit, {"write", "all", "--in", otherFile, "--no-backup"}).code, 0);

    const std::string stored = AllStoredText(DefaultRegistry());
    EXPECT_FALSE(Has(stored, "Secret7") || Has(stored, "Secret8") || Has(stored, "Other"))
        << stored;
    EXPECT_TRUE(Has(stored, "etPswdGPRS=enc1:")) << stored;
    struct stat st {};
    const std::string key =
        qEnvironmentVariable("XDG_CONFIG_HOME").toStdString() + "/t3config/registry.key";
    ASSERT_EQ(::stat(key.c_str(), &st), 0) << "made on first need";
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // With the key: the first write's passwords come back and go back in.
    r = Cli({"--json", "unit", Imei});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string firstWriteAt = Json(r)["sessions"][1]["events"][0]["at"];
    const std::string restored = Path("restored.ini");
    r = Cli({"unit", Imei, "--config", "--at", firstWriteAt, "--out", restored});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadBytes(restored).contains("etPswdGPRS=apnSecret7\n"));
    r = On(*unit, {"write", "all", "--in", restored, "--no-backup"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(unit->Params().at("gprspswd"), "apnSecret7");
    EXPECT_EQ(unit->Params().at("servpswd"), "srvSecret8");

    // Another machine's key: the passwords are unknown, said, left out of
    // the file, and the write refuses the file rather than guess them.
    ProgramSettings("[Registry]\nKeyFile=" + QByteArray::fromStdString(Path("other.key")) + "\n");
    const std::string blind = Path("blind.ini");
    r = Cli({"unit", Imei, "--config", "--out", blind});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "formGPRS/etPswdGPRS unknown")) << r.err;
    EXPECT_TRUE(Has(r.err, "formGPRS/etPswd unknown")) << r.err;
    const QByteArray blindBytes = ReadBytes(blind);
    EXPECT_FALSE(blindBytes.contains("etPswdGPRS=") || blindBytes.contains("enc1:"))
        << blindBytes.data();
    EXPECT_TRUE(blindBytes.contains("etObjNum="));
    r = On(*unit, {"write", "all", "--in", blind, "--no-backup"});
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_EQ(unit->Params().at("gprspswd"), "apnSecret7") << "nothing was sent";
    r = Cli({"unit", Imei, "--config"});
    EXPECT_FALSE(Has(r.out, "enc1:")) << r.out;
}

TEST_F(RegistryCommands, AFleetRunsChildrenRecordIntoTheRegistryTheRunWasGiven) {
    std::vector<std::unique_ptr<t3sim::Simulator>> units;
    std::string ports;
    for (const char* imei : {"356938035643811", "356938035643812"}) {
        t3sim::Options o;
        o.latencyMs = 2;
        o.imei = imei;
        units.push_back(std::make_unique<t3sim::Simulator>(o));
        std::string error;
        ASSERT_TRUE(units.back()->Start(&error)) << error;
        ports += (ports.empty() ? "" : ",") + units.back()->DevicePath();
    }
    const std::string registry = "sqlite:" + Path("fleet.sqlite");
    auto r = Cli({"--registry", registry, "fleet", "--ports", ports, "info"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    r = Cli({"--registry", registry, "--json", "units"});
    ASSERT_EQ(r.code, 0) << r.err;
    const json doc = Json(r);
    ASSERT_EQ(doc["units"].size(), 2u) << r.out;
    std::set<std::string> imeis{doc["units"][0]["imei"], doc["units"][1]["imei"]};
    EXPECT_EQ(imeis, (std::set<std::string>{"356938035643811", "356938035643812"}));
    // Nothing went to the default registry.
    struct stat st {};
    EXPECT_NE(::stat(DefaultRegistry().c_str(), &st), 0);
}
