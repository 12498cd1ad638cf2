// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report read back as written in both forms (the fields a spreadsheet
// or the CSV reader would trip on included), damaged reports refused with
// the record named, what a resume takes from a report, the phone list with
// its comments and its refusals, and the events a program reads.

#include <gtest/gtest.h>

#include <filesystem>

#include "export/Csv.h"
#include "fleet/FleetEvents.h"
#include "fleet/FleetInput.h"
#include "fleet/FleetReport.h"
#include "fleet/FleetRows.h"
#include "fleet/LocalUnitList.h"

namespace {

// Three kinds of row that the tests below pick by index: a success over a cable, a failed call and
// a unit never reached. Adding or reordering rows changes what those tests expect.
std::vector<TUnitOutcome> SampleRows() {
    TUnitOutcome ok;
    ok.imei = "356938035643809";
    ok.line = "/dev/ttyUSB0";
    ok.result = TUnitResult::Ok;
    ok.exitCode = 0;
    // One decimal, as the CSV writes seconds, so that the value survives being written and read
    // back.
    ok.seconds = 21.3;
    ok.files = {"/out/356938035643809.ini", "/backups/356938035643809_20260101-120000.ini"};
    TUnitOutcome failed;
    failed.line = "/dev/ttyUSB3";
    failed.phone = "+79001234567";
    failed.result = TUnitResult::Failed;
    failed.exitCode = 3;
    failed.seconds = 4;
    // Quotes, commas and Cyrillic in one text: the CSV has to quote the field and double the
    // quotes inside it to read it back unchanged.
    failed.reason = "ОШИБКА! Линия занята(BUSY)! \"twice\", then, a comma";
    // Result and exit code are left at their defaults, which must come out as not-reached with no
    // exit code.
    TUnitOutcome unreached;
    unreached.line = "/dev/ttyUSB1";
    unreached.reason = "stopped before it was done";
    return {ok, failed, unreached};
}

TEST(FleetReport, BothFormsReadBackAsWritten) {
    const auto rows = SampleRows();
    const auto dir = std::filesystem::temp_directory_path() / "t3fleet-report-test";
    std::filesystem::create_directories(dir);
    // The format follows from the file name, and the capital letters check that its case makes no
    // difference to the round trip.
    for (const char* name : {"report.csv", "report.json", "REPORT.CSV"}) {
        const std::string path = (dir / name).string();
        std::string error;
        ASSERT_TRUE(WriteReport(path, rows, error)) << error;
        std::vector<TUnitOutcome> back;
        ASSERT_TRUE(ReadReport(path, back, error)) << error;
        ASSERT_EQ(back.size(), rows.size()) << name;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(back[i], rows[i]) << name << " row " << i;
    }
    std::filesystem::remove_all(dir);

    const std::string csv = ReportCsv(rows);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the byte order mark.
    EXPECT_EQ(csv.rfind(CsvUtf8Bom, 0), 0u);  // the reasons may be Russian
    EXPECT_NE(csv.find("imei,line,phone,result,exit,seconds,files,reason\r\n"), std::string::npos);
    // The unreached unit: empty phone, exit code and files still keep their commas, so the columns
    // stay in place.
    EXPECT_NE(csv.find(",/dev/ttyUSB1,,not-reached,,0.0,,"), std::string::npos) << csv;
    const auto json = ReportJson(rows);
    // Null and not 0, because 0 is the exit code of a success.
    EXPECT_TRUE(json["units"][2]["exit"].is_null());
    EXPECT_EQ(json["summary"]["units"], 3);
    EXPECT_EQ(json["summary"]["not_reached"], 1);
}

TEST(FleetReport, DamagedReportsAreRefusedWithTheRecordNamed) {
    // `says` is a fragment of the expected message, enough to show that the right cause was found.
    // Records and units are counted from 1, without the header: the bad entry at index 1 of the
    // JSON list is unit 2.
    const struct {
        const char* text;
        TReportFormat format;
        const char* says;
    } cases[] = {
        {"imei,line,phone,result\r\n1,/dev/a,,done\r\n", TReportFormat::Csv, "record 1"},
        {"imei,line,result\r\n", TReportFormat::Csv, "no column \"phone\""},
        {"line,phone,result,exit\r\n/dev/a,,ok,x\r\n", TReportFormat::Csv, "exit code"},
        {"line,phone,result,reason\r\n/dev/a,,ok,\"open\r\n", TReportFormat::Csv, "not closed"},
        {"", TReportFormat::Csv, "empty"},
        {"{\"units\":[{\"result\":\"ok\"},{\"result\":7}]}", TReportFormat::Json, "unit 2"},
        {"[1,2]", TReportFormat::Json, "not a fleet report"},
    };
    for (const auto& c : cases) {
        std::vector<TUnitOutcome> rows;
        std::string error;
        EXPECT_FALSE(ParseReport(c.text, c.format, rows, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
}

TEST(FleetReport, AResumeTakesEveryUnitThatDidNotSucceed) {
    auto rows = SampleRows();
    TUnitOutcome interrupted;
    interrupted.line = "/dev/ttyUSB2";
    interrupted.imei = "356938035643802";
    interrupted.result = TUnitResult::Interrupted;
    rows.push_back(interrupted);
    const auto units = UnitsToResume(rows);
    // Four rows go in and the successful one drops out; the others keep their order.
    ASSERT_EQ(units.size(), 3u);
    // A unit that was called is known by its number, since the line in its row was merely the
    // modem's. A unit without a number can only be found again on its own port.
    EXPECT_EQ(units[0].phone, "+79001234567");  // called again, by any modem
    EXPECT_TRUE(units[0].port.empty());
    EXPECT_EQ(units[1].port, "/dev/ttyUSB1");  // on its cable
    EXPECT_EQ(units[2].port, "/dev/ttyUSB2");
    EXPECT_EQ(units[2].imei, "356938035643802");
}

TEST(PhoneList, CommentsBlanksAndSeparatorsGoNumbersThatAreNoneAreRefused) {
    std::vector<std::string> numbers, notes;
    std::string error;
    ASSERT_TRUE(
        ParsePhoneList("# the north depot\n"
                       "+7 (900) 123-45-67\n"
                       "\n"
                       "89001112233   # spare unit\n"
                       "*100#\n"
                       "+79001234567\n",
                       numbers, notes, error))
        << error;
    EXPECT_EQ(numbers, (std::vector<std::string>{"+79001234567", "89001112233", "*100#"}));
    ASSERT_EQ(notes.size(), 1u);
    // Blank and comment lines count too, so the number agrees with what an editor shows.
    EXPECT_NE(notes[0].find("line 6"), std::string::npos) << notes[0];

    // Anything else would go on the modem's dial line as a command of its own.
    for (const char* bad : {"+7900;ATH\n", "12\r34\x1b\n", "1+2\n", "9001234567 ext 2\n", "+\n"}) {
        notes.clear();
        EXPECT_FALSE(ParsePhoneList(std::string("+79001234567\n") + bad, numbers, notes, error))
            << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
    // A list without a single number is an error and not an empty success.
    EXPECT_FALSE(ParsePhoneList("# nothing but comments\n\n", numbers, notes, error));
    EXPECT_NE(error.find("no phone number"), std::string::npos);
}

TEST(FleetInput, OptionsTypedAsOnAShellCutIntoWords) {
    // Single quotes keep everything as typed, double quotes still let a backslash escape a quote
    // or a backslash, and '' yields an empty word. The tilde becomes the home folder only at the
    // start of an unquoted word, so '~/kept' and a~/b stay as they are.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"  --ports /dev/a,/dev/b   info ", {"--ports", "/dev/a,/dev/b", "info"}},
        {"--ports-glob '/dev/serial/by-id/*' read",
         {"--ports-glob", "/dev/serial/by-id/*", "read"}},
        {R"(--in "my file.ini" --x "a\"b\\c")", {"--in", "my file.ini", "--x", "a\"b\\c"}},
        {R"(--in my\ file.ini '')", {"--in", "my file.ini", ""}},
        {"--out ~/units ~ '~/kept' a~/b", {"--out", "/home/u/units", "/home/u", "~/kept", "a~/b"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_TRUE(SplitWords(c.text, "/home/u", words, error)) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
    }
    std::vector<std::string> words;
    std::string error;
    // A quote left open is refused for both kinds, since the end of the word would be a guess.
    EXPECT_FALSE(SplitWords("--in 'open", "/home/u", words, error));
    EXPECT_NE(error.find("not closed"), std::string::npos);
    EXPECT_FALSE(SplitWords("--in \"open", "/home/u", words, error));
}

TEST(FleetInput, NamesThatCanStandInAFileName) {
    EXPECT_EQ(FileNameOf("/dev/ttyUSB0"), "ttyUSB0");
    // The part after the last slash is kept and the colon becomes an underscore.
    EXPECT_EQ(FileNameOf("/dev/serial/by-id/usb-FTDI_ab:cd-port0"), "usb-FTDI_ab_cd-port0");
    EXPECT_EQ(FileNameOf("+79001234567"), "+79001234567");
    // The last part here is .., which would name a folder, so a fixed word takes its place.
    EXPECT_EQ(FileNameOf("../.."), "unit");
    // Empty pieces between or after commas are dropped.
    EXPECT_EQ(SplitList("/dev/a,,/dev/b,"), (std::vector<std::string>{"/dev/a", "/dev/b"}));
}

TEST(FleetEvents, EveryKindReadsBackAsWritten) {
    const auto rows = SampleRows();
    TFleetEvent units;
    units.kind = TFleetEvent::TKind::Units;
    units.units = rows;
    TFleetEvent progress;
    progress.kind = TFleetEvent::TKind::Progress;
    progress.line = "/dev/ttyUSB0";
    progress.imei = "356938035643809";
    progress.text = "write formGPRS";
    progress.done = 1;
    progress.total = 4;
    progress.secondsLeft = 12;
    TFleetEvent ended;
    ended.kind = TFleetEvent::TKind::Ended;
    ended.line = "/dev/ttyUSB3";
    ended.again = true;
    ended.unit = rows[1];
    TFleetEvent finished;
    finished.kind = TFleetEvent::TKind::Finished;
    finished.exitCode = 4;
    finished.report = "/tmp/r.csv";
    finished.units = rows;
    for (const TFleetEvent& e : {units, progress, ended, finished}) {
        const std::string line = FleetEventLine(e);
        // Events are read line by line, so a newline inside one would cut it in two.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        TFleetEvent back;
        ASSERT_TRUE(ParseFleetEvent(line, back)) << line;
        EXPECT_EQ(back.kind, e.kind);
        EXPECT_EQ(back.line, e.line);
        EXPECT_EQ(back.text, e.text);
        EXPECT_EQ(back.done, e.done);
        EXPECT_EQ(back.secondsLeft, e.secondsLeft);
        EXPECT_EQ(back.again, e.again);
        EXPECT_EQ(back.exitCode, e.exitCode);
        EXPECT_EQ(back.units, e.units);
        // Only an Ended event carries the outcome of a single unit; Units and Finished carry whole
        // lists, compared above.
        if (e.kind == TFleetEvent::TKind::Ended) {
            EXPECT_EQ(back.unit, e.unit);
        }
    }
    TFleetEvent e;
    // Valid JSON with an unknown event name is refused just as text that is no JSON at all.
    EXPECT_FALSE(ParseFleetEvent("{\"event\":\"bogus\"}", e));
    EXPECT_FALSE(ParseFleetEvent("not json", e));
}

}  // namespace

namespace {

TEST(FleetRows, ARunsEventsKeepOneRowPerUnit) {
    TFleetRows rows;
    // Sends each event through its text form, as a reader of the stream would get it, and returns
    // what Apply answers: the index of the row touched, or -1 when the event concerns the whole
    // list.
    auto event = [&](const std::string& line) {
        TFleetEvent e;
        EXPECT_TRUE(ParseFleetEvent(line, e)) << line;
        return rows.Apply(e);
    };
    TUnitOutcome cable, called;
    cable.line = "/dev/ttyUSB0";
    called.phone = "+79001234567";
    TFleetEvent list;
    list.kind = TFleetEvent::TKind::Units;
    list.units = {cable, called};
    EXPECT_EQ(event(FleetEventLine(list)), -1);
    ASSERT_EQ(rows.Rows().size(), 2u);
    EXPECT_EQ(rows.Rows()[1].state, TFleetRow::TState::Waiting);

    EXPECT_EQ(
        event(R"({"event":"started","line":"/dev/ttyUSB9","phone":"+79001234567","imei":""})"), 1);
    EXPECT_EQ(rows.Rows()[1].unit.line, "/dev/ttyUSB9");  // the modem that calls it
    // No phone this time, so the row is found by its line: row 0. The IMEI learnt on the way is
    // filled in.
    EXPECT_EQ(
        event(R"({"event":"progress","line":"/dev/ttyUSB0","phone":"","imei":"35693803564380",)"
              R"("text":"write formGPRS","done":1,"total":4,"left":9})"),
        0);
    EXPECT_EQ(rows.Rows()[0].state, TFleetRow::TState::Working);
    EXPECT_EQ(rows.Rows()[0].unit.imei, "35693803564380");
    EXPECT_EQ(rows.Rows()[0].step, "write formGPRS");
    EXPECT_EQ(rows.Rows()[0].total, 4);

    TFleetEvent busy;
    busy.kind = TFleetEvent::TKind::Ended;
    // The unit will be tried again, so its row goes to Again and not to Ended, although the
    // attempt failed.
    busy.again = true;
    busy.unit = called;
    busy.unit.line = "/dev/ttyUSB9";
    busy.unit.result = TUnitResult::Failed;
    busy.unit.reason = "BUSY";
    EXPECT_EQ(event(FleetEventLine(busy)), 1);
    EXPECT_EQ(rows.Rows()[1].state, TFleetRow::TState::Again);

    TFleetEvent done;
    done.kind = TFleetEvent::TKind::Finished;
    done.exitCode = 130;
    // The final list replaces what the rows held: the failed attempt of the called unit gives way
    // to the reason given here.
    done.units = {cable, called};
    done.units[0].result = TUnitResult::Interrupted;
    done.units[1].reason = "stopped before it was done";
    EXPECT_EQ(event(FleetEventLine(done)), -1);
    EXPECT_TRUE(rows.Finished());
    EXPECT_EQ(rows.ExitCode(), 130);
    ASSERT_EQ(rows.Rows().size(), 2u);
    // Both rows end with the run, including the one that was still waiting for another attempt.
    for (const auto& r : rows.Rows())
        EXPECT_EQ(r.state, TFleetRow::TState::Ended);
    EXPECT_EQ(rows.Rows()[0].unit.result, TUnitResult::Interrupted);
    EXPECT_EQ(rows.Rows()[1].unit.reason, "stopped before it was done");
}

}  // namespace
