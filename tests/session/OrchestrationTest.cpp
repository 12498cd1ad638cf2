// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Page orchestration and the worker's commands, with a line nobody answers:
// the registered page operations here send nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingBridge.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"

namespace {

using Lines = std::vector<std::string>;

// A controller on a port that is never opened: any exchange would throw.
struct TOffline {
    // The link is built from the queue and the bridge, and the controller is a reference obtained
    // from the link, so the fixture has to stay alive as long as a test uses the controller.
    TOffline() : link(queue, bridge, TLinkSettings::NoLine()), controller(link.Controller()) {}

    // Empties the queue and turns what it takes into text, so a second call reports only what was
    // put since the first. Kinds without a branch here, such as a status text or a list row, are
    // taken and dropped, so an expected list proves nothing about them.
    Lines Controls() {
        Lines out;
        while (auto e = queue.Take()) {
            if (e->Kind == okControl || e->Kind == okColor) {
                // A colour element has the type of a control element and carries the colour's name
                // as its value, which gives lines such as "formCommon/lbObjNum=clBlue".
                const auto& c = static_cast<const TControlOut&>(*e);
                out.push_back(c.Target.Form + "/" + c.Target.Control + "=" + c.Value);
            } else if (e->Kind == okComp) {
                const auto& c = static_cast<const TCompOut&>(*e);
                out.push_back("menu " + c.Target.Control + "=" + c.Value);
            } else if (e->Kind == okMsg) {
                out.push_back("message " + static_cast<const TMsgOut&>(*e).Value);
            } else if (e->Kind == okMemo) {
                // The first 20 characters are the time stamp, "dd.mm.yyyy hh:mm:ss " being 10 + 1
                // + 8 + 1. It differs from run to run, so it is cut off before comparing; a text
                // of 20 characters or fewer stays whole.
                const auto& v = static_cast<const TMemoOut&>(*e).Value;
                out.push_back("log " + (v.size() > 20 ? v.substr(20) : v));
            } else if (e->Kind == okClearList) {
                out.push_back("clear " + static_cast<const TClearListOut&>(*e).Target.Control);
            }
        }
        return out;
    }

    // Members are initialized in the order they are declared, whatever the initializer list says.
    // The bridge and the queue must stay above the link that is built from them, and the link
    // above the reference taken from it.
    TRecordingBridge bridge;
    TOutArray queue;
    TSessionLink link;
    TController& controller;
};

// The lists are compared element by element, so the order counts as well as the content. The
// cursor comes first here and last in BusyOff, which means the hourglass covers the whole time the
// controls are locked.
const Lines BusyOn = {"Application/Cursor=crHourGlass",
                      "formMain/tv1=false",
                      "formMain/tbtnDisconnect=false",
                      "formMain/tbtnRead=false",
                      "formMain/tbtnWrite=false",
                      "formMain/tbtnReadAll=false",
                      "formMain/tbtnWriteAll=false",
                      "formMain/tbtnDefault=false",
                      "formMain/tbtnDefaultAll=false",
                      "menu mnuFile=false",
                      "menu mnuConnection=false",
                      "menu mnuSettings=false",
                      "menu mnuHelp=false",
                      "menu mnuPanel=false"};
// Names the same fourteen targets as BusyOn. A control added to one list belongs in the other too,
// and it changes the count of 17 used for the tail in the read all test.
const Lines BusyOff = {
    "formMain/tv1=true",         "formMain/tbtnDisconnect=true", "formMain/tbtnRead=true",
    "formMain/tbtnWrite=true",   "formMain/tbtnReadAll=true",    "formMain/tbtnWriteAll=true",
    "formMain/tbtnDefault=true", "formMain/tbtnDefaultAll=true", "menu mnuFile=true",
    "menu mnuConnection=true",   "menu mnuSettings=true",        "menu mnuHelp=true",
    "menu mnuPanel=true",        "Application/Cursor=crDefault"};

// The Cancel button of the window, offered while a read or write of settings runs.
const Lines CancelOn = {"formMain/tbtnCancel=true"};
// Its place differs by command: after a single page it follows BusyOff, while at the end of read
// all it comes before BusyOff.
const Lines CancelOff = {"formMain/tbtnCancel=false"};

// Joins the parts in the order given, so a test can spell out a whole command as marks, page
// output, marks.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Registers a reader and a writer on every page that note their page.
void RegisterAll(TController& c, Lines& ran) {
    // The page name is captured by copy because the operations run long after this loop has ended.
    // The list is captured by reference and must outlive the last command of the test. A later
    // RegisterPage for the same page replaces what is set here, and the tests rely on that to swap
    // in a single special page.
    for (const auto& page : TController::PageOrder()) {
        c.RegisterPage(
            page, [&ran, page](TController&) { ran.push_back("read " + page); },
            [&ran, page](TController&) { ran.push_back("write " + page); });
    }
}

}  // namespace

// The reader runs inside ReadPage on the calling thread, so its result can be checked as soon as
// the call returns. What it puts in the queue has to land between BusyOn and BusyOff.
TEST(Orchestration, ReadPageWrapsTheReaderInBusyMarks) {
    TOffline o;
    Lines ran;
    o.controller.RegisterPage("formCommon",
                              [&](TController& c) {
                                  ran.push_back("read");
                                  // True comes out as clBlue and false as clRed on the label that
                                  // is named.
                                  c.MarkResult({"formCommon", "lbObjNum"}, true);
                                  c.MarkResult({"formCommon", "lbLatit"}, false);
                              },
                              {});
    o.controller.SetCurrentPage("formCommon");
    o.controller.ReadPage();
    EXPECT_EQ(ran, Lines{"read"});
    // One page read to its end: no message.
    EXPECT_EQ(o.Controls(), Concat({CancelOn,
                                    BusyOn,
                                    {"formCommon/lbObjNum=clBlue", "formCommon/lbLatit=clRed"},
                                    BusyOff,
                                    CancelOff}));
    // The outcome lists pages by form name, while the messages to the user show their titles.
    EXPECT_EQ(o.controller.SettingsOutcome().End, TSettingsOutcome::TEnd::Finished);
    EXPECT_EQ(o.controller.SettingsOutcome().Done, Lines{"formCommon"});
}

TEST(Orchestration, PageWithoutOperationOnlyFlashesTheBusyMarks) {
    TOffline o;
    Lines ran;
    RegisterAll(o.controller, ran);
    // Replaces the pair from RegisterAll with empty functions. An empty operation is skipped, not
    // called, and the command still counts as finished without a message.
    o.controller.RegisterPage("formGPS", {}, {});
    o.controller.SetCurrentPage("formGPS");
    o.controller.ReadPage();
    o.controller.WritePage();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(o.Controls(),
              Concat({CancelOn, BusyOn, BusyOff, CancelOff, CancelOn, BusyOn, BusyOff, CancelOff}));
}

// A failure is passed on (it ends the session) after a message that says
// what ended the command and what it did not do; the log gets the modem's
// errors.
TEST(Orchestration, AFailedPageCommandSaysSoAndPassesTheErrorOn) {
    TOffline o;
    // The two exceptions take different ways: the modem's error is logged and sets LineFailure,
    // while the conversion error leaves no log line, gets an explanation in front of its text and
    // is not a line failure.
    o.controller.RegisterPage(
        "formCommon", [](TController&) { throw TModemException("ОШИБКА! X"); },
        [](TController&) { throw EConvertError("'x' is not a valid integer value"); });
    o.controller.SetCurrentPage("formCommon");
    EXPECT_THROW(o.controller.ReadPage(), TModemException);
    // The message is the last element, after the controls are free again. The dash stands for an
    // empty list of pages.
    EXPECT_EQ(o.Controls(),
              Concat({CancelOn,
                      BusyOn,
                      {"log ОШИБКА! X"},
                      BusyOff,
                      CancelOff,
                      {"message Чтение настроек прервано: ОШИБКА! X\nПрочитаны: —\nНе прочитаны: "
                       "Общие"}}));
    // Has to be checked before WritePage, since the next command overwrites the outcome.
    EXPECT_TRUE(o.controller.SettingsOutcome().LineFailure);
    EXPECT_THROW(o.controller.WritePage(), EConvertError);
    EXPECT_EQ(o.Controls(), Concat({CancelOn,
                                    BusyOn,
                                    BusyOff,
                                    CancelOff,
                                    {"message Запись настроек прервана: Значение на странице не "
                                     "число: 'x' is not a valid integer value\nЗаписаны: —\nНе "
                                     "записаны: Общие"}}));
    const TSettingsOutcome outcome = o.controller.SettingsOutcome();
    EXPECT_EQ(outcome.End, TSettingsOutcome::TEnd::Failed);
    EXPECT_FALSE(outcome.LineFailure);
    EXPECT_TRUE(outcome.Write);
    EXPECT_EQ(outcome.NotDone, Lines{"formCommon"});
}

TEST(Orchestration, ReadAllShowsAndReadsEveryPageInWindowOrder) {
    TOffline o;
    Lines ran;
    RegisterAll(o.controller, ran);
    // A page without a reader is still shown: formGPS is missing from the pages read but present
    // among those shown below.
    o.controller.RegisterPage("formGPS", {}, {});
    o.controller.ReadAll();
    EXPECT_EQ(ran, (Lines{"read formCommon", "read formGPRS", "read formEvents", "read formFlags",
                          "read formHistory", "read formPhones"}));
    // Controls() empties the queue, so its result is kept for both checks that follow.
    const Lines shown = o.Controls();
    // Showing a page is an element with an empty control name, hence "formCommon/=Show". The size
    // is tested first because size() - 5 would wrap around on a shorter line and compare() would
    // throw.
    Lines shows;
    for (const auto& l : shown)
        if (l.size() > 5 && l.compare(l.size() - 5, 5, "=Show") == 0)
            shows.push_back(l);
    EXPECT_EQ(shows,
              (Lines{"formCommon/=Show", "formGPRS/=Show", "formGPS/=Show", "formEvents/=Show",
                     "formFlags/=Show", "formHistory/=Show", "formPhones/=Show"}));
    // Ends: busy off, tree on, completion message.
    const Lines tail(shown.end() - 17, shown.end());
    // The tail is 1 line of CancelOff, 14 of BusyOff and 2 more, 17 in all. The tree is enabled
    // twice, once within BusyOff and once on its own.
    EXPECT_EQ(
        tail,
        Concat({CancelOff, BusyOff, {"formMain/tv1=true", "message Чтение настроек завершено"}}));
}

// RegisterAll gives the flags and history pages a writer too, so their absence from the result
// comes from WriteAll itself and not from a missing registration.
TEST(Orchestration, WriteAllSkipsFlagsAndHistory) {
    TOffline o;
    Lines ran;
    RegisterAll(o.controller, ran);
    o.controller.WriteAll();
    EXPECT_EQ(ran, (Lines{"write formCommon", "write formGPRS", "write formGPS", "write formEvents",
                          "write formPhones"}));
    const Lines shown = o.Controls();
    EXPECT_EQ(shown.back(), "message Запись настроек завершена");
}

// Every page of read all and write all works on the controls as the window
// shows them when that page begins, not as they were when the command was
// posted: earlier pages change later ones (the GPRS switch drives the
// events page).
TEST(Orchestration, EveryPageOfReadAllAndWriteAllReadsTheControlsOfItsOwnStep) {
    for (const bool write : {false, true}) {
        TOffline o;
        int copies = 0;
        // Numbers the copies of the controls, so the text a page finds tells which refresh it is
        // working on.
        o.bridge.refresh = [&copies](TPageSnapshot& v) {
            v.Edit("formTest", "copy").Text = std::to_string(++copies);
        };
        Lines seen;
        for (const auto& page : TController::PageOrder()) {
            // One function serves as reader and writer, so both commands are checked in the same
            // way.
            auto note = [&seen, page](TController& c) {
                seen.push_back(page + " " + c.Values().Text("formTest", "copy"));
            };
            o.controller.RegisterPage(page, note, note);
        }
        // A decoy: a page that still worked on the snapshot adopted before the command would
        // report "posted" instead of a number.
        TPageSnapshot posted;
        posted.Edit("formTest", "copy").Text = "posted";
        o.controller.SetSnapshot(posted);
        o.controller.AdoptSnapshot();
        if (write)
            o.controller.WriteAll();
        else
            o.controller.ReadAll();
        // Numbers without gaps mean one refresh for each page that is run. Write all leaves out
        // flags and history without refreshing for them, so formPhones gets copy 5 there and copy
        // 7 in read all.
        const Lines expected =
            write ? Lines{"formCommon 1", "formGPRS 2", "formGPS 3", "formEvents 4", "formPhones 5"}
                  : Lines{"formCommon 1", "formGPRS 2",    "formGPS 3",   "formEvents 4",
                          "formFlags 5",  "formHistory 6", "formPhones 7"};
        EXPECT_EQ(seen, expected) << (write ? "write all" : "read all");
    }
}

// A stop ends the session under the command: no page after it is read, and
// no message claims anything.
TEST(Orchestration, AbortStopsReadAllAfterTheCurrentPageWithoutAMessage) {
    TOffline o;
    Lines ran;
    RegisterAll(o.controller, ran);
    // The reader returns normally after Abort(), yet its page is not counted as done: only
    // formCommon is. ReadAll returns without an exception and still unlocks the window.
    o.controller.RegisterPage("formGPRS",
                              [&](TController& c) {
                                  ran.push_back("read formGPRS");
                                  c.Abort();
                              },
                              {});
    o.controller.ReadAll();
    EXPECT_EQ(ran, (Lines{"read formCommon", "read formGPRS"}));
    EXPECT_EQ(o.Controls().back(), "formMain/tv1=true");
    const TSettingsOutcome outcome = o.controller.SettingsOutcome();
    EXPECT_EQ(outcome.End, TSettingsOutcome::TEnd::Stopped);
    EXPECT_EQ(outcome.Done, Lines{"formCommon"});
}

TEST(Orchestration, ErrorInsideWriteAllEndsTheLoopAndTheMessageSaysWhatWasWritten) {
    TOffline o;
    Lines ran;
    RegisterAll(o.controller, ran);
    // A page without a writer is named neither as written nor as not written, so GPS is missing
    // from both lists of the message.
    o.controller.RegisterPage("formGPS", {}, {});
    o.controller.RegisterPage("formGPRS", {},
                              [](TController&) { throw TModemException("ОШИБКА! Y"); });
    EXPECT_THROW(o.controller.WriteAll(), TModemException);
    EXPECT_EQ(ran, Lines{"write formCommon"});
    // The failing page opens the list of those not written. The comma inside "Настройка событий,
    // выходов" belongs to a single title.
    EXPECT_EQ(o.Controls().back(),
              "message Запись настроек прервана: ОШИБКА! Y\nЗаписаны: Общие\nНе записаны: GPRS, "
              "Настройка событий, выходов, Инженерные номера");
}

// Cancel stops the command before its next exchange, says which pages were
// done, and leaves the session: nothing is passed on, and the next command
// runs whole. A cancel that came between two commands is not for the next.
TEST(Orchestration, CancelStopsReadAllBeforeTheNextExchangeAndTheSessionGoesOn) {
    TOffline o;
    Lines ran;
    RegisterAll(o.controller, ran);
    o.controller.RegisterPage("formGPS", {}, {});
    // CancelSettings() only leaves a request and the reader runs on. QueryValue then raises, so
    // the last push_back is not reached and formEvents counts as not read.
    o.controller.RegisterPage("formEvents",
                              [&](TController& c) {
                                  ran.push_back("read formEvents");
                                  c.CancelSettings();
                                  std::string value;
                                  // Raises before the closed port is touched.
                                  c.Device().QueryValue("zact", value);
                                  ran.push_back("after the cancel");
                              },
                              {});
    EXPECT_NO_THROW(o.controller.ReadAll());
    EXPECT_EQ(ran, (Lines{"read formCommon", "read formGPRS", "read formEvents"}));
    EXPECT_EQ(o.Controls().back(),
              "message Чтение настроек отменено\nПрочитаны: Общие, GPRS\nНе прочитаны: Настройка "
              "событий, выходов, Флаги, История, Инженерные номера");
    EXPECT_EQ(o.controller.SettingsOutcome().End, TSettingsOutcome::TEnd::Cancelled);

    ran.clear();
    // Registers the plain readers again, which also removes the one that cancels.
    RegisterAll(o.controller, ran);
    o.controller.RegisterPage("formGPS", {}, {});
    // No command is running here, so this request must be dropped when ReadAll starts.
    o.controller.CancelSettings();
    o.controller.ReadAll();
    // Seven pages less formGPS, which has no reader.
    EXPECT_EQ(ran.size(), 6u);
    EXPECT_EQ(o.Controls().back(), "message Чтение настроек завершено");
}

TEST(Orchestration, BadHistoryPointerIsLoggedAndNothingIsSent) {
    TOffline o;
    // A letter among digits, a sign and nine digits are refused alike. Controls() empties the
    // queue on each pass, so each text has to produce exactly one log line of its own.
    for (const char* text : {"12G4", "-1", "123456789"}) {
        SCOPED_TRACE(text);
        TPageSnapshot snap;
        snap.Edit("formHistory", "etNspoint").Text = text;
        o.controller.SetSnapshot(snap);
        o.controller.AdoptSnapshot();
        // The port is not open: an exchange would throw.
        EXPECT_NO_THROW(o.controller.RunOperation(cmdHistoryPointer));
        EXPECT_EQ(o.Controls(), Lines{"log Ошибка при записи указателя не переданной истории!"});
    }
}

TEST(Orchestration, OperationTableRunsRegisteredCodesOnly) {
    TOffline o;
    int ran = 0;
    o.controller.RegisterOperation(cmdHistoryNext, [&](TController&) { ++ran; });
    EXPECT_TRUE(o.controller.RunOperation(cmdHistoryNext));
    // RunOperation returns false for a code with a null operation instead of calling it.
    o.controller.RegisterOperation(cmdHistoryPrev, nullptr);  // a code without an operation
    EXPECT_FALSE(o.controller.RunOperation(cmdHistoryPrev));
    EXPECT_EQ(ran, 1);
    // IsOperationCode judges the number alone: cmdSleepMode passes though this test registers
    // nothing for it.
    EXPECT_TRUE(IsOperationCode(cmdSleepMode));
    EXPECT_FALSE(IsOperationCode(cmdIdle));
    EXPECT_FALSE(IsOperationCode(7));
}

// A click is queued only when the update dialog is hidden and the button is enabled. The first
// case has the button enabled, so only the dialog can be what holds the click back.
TEST(Orchestration, DisconnectWhileTheUpdateDialogIsShownDoesNothing) {
    TOffline o;
    o.bridge.updateVisible = true;
    o.bridge.disconnectEnabled = true;
    o.controller.Disconnect();
    EXPECT_TRUE(o.Controls().empty());
    o.bridge.updateVisible = false;
    o.controller.Disconnect();
    EXPECT_EQ(o.Controls(), Lines{"formMain/tbtnDisconnect=CLICK"});
    o.bridge.disconnectEnabled = false;
    o.controller.Disconnect();
    EXPECT_TRUE(o.Controls().empty());
}

// The comparison is strict: build 57 is newer than 42 but not than 57. A higher shell version
// outweighs the build, so 601 with build 0 is newer than 80.
TEST(Orchestration, FirmwareGate) {
    TOffline o;
    auto& c = o.controller;
    c.ShellVersion = 600;
    c.BuildNumber = 57;
    EXPECT_TRUE(c.NewerThan(42));
    EXPECT_FALSE(c.NewerThan(57));
    c.ShellVersion = 601;
    c.BuildNumber = 0;
    EXPECT_TRUE(c.NewerThan(80));
}
