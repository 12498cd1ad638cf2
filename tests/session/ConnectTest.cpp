// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The connection sequence and the teardown against the stand-in unit and
// modem, over a real pty. Each case pays the 6 s RTS pulse; ctest runs them
// in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "SessionFixture.h"

namespace {

using Lines = std::vector<std::string>;

TSessionSetup Cable(int build, std::vector<std::pair<std::string, std::string>> presets = {}) {
    TSessionSetup s;
    s.sim.build = build;
    s.sim.presets = std::move(presets);
    return s;
}

TSessionSetup Gsm(const std::string& phone = "+79001234567") {
    TSessionSetup s;
    s.sim.modem = true;
    s.sim.dialDelayMs = 200;
    s.phone = phone;
    return s;
}

// The lines up to (not including) the first one the teardown sent.
Lines ConnectLines(const Lines& all) {
    Lines out;
    for (const auto& l : all) {
        if (l == "CABLE DISCONNECT")
            break;
        out.push_back(l);
    }
    return out;
}

// The hang-up line, "ATH" or, when "+++" met a modem in command mode, "+++ATH".
bool HungUp(const Lines& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l == "ATH" || l == "+++ATH"; });
}

// The worker has entered its loop once the last window step ran.
bool Running(TSession& s) {
    return s.DrainUntil([&] {
        const auto calls = s.bridge.Calls();
        return !calls.empty() && calls.back() == "OfferUpdate";
    });
}

}  // namespace

struct BuildCase {
    int build;
    std::string flagact;  // "" = the stand-in's default (mode 1)
    std::string typepan;
    Lines lines;
};

class ConnectByBuild : public ::testing::TestWithParam<BuildCase> {};

std::string BuildName(const ::testing::TestParamInfo<BuildCase>& param) {
    const BuildCase& c = param.param;
    return "Build" + std::to_string(c.build) + "Mode" +
           std::to_string(c.flagact.empty() ? 1 : std::stoi(c.flagact) + 1);
}

TEST_P(ConnectByBuild, SendsTheLinesOfItsBuildInOrder) {
    const BuildCase& c = GetParam();
    auto setup = Cable(c.build);
    if (!c.flagact.empty())
        setup.sim.presets.push_back({"flagact", c.flagact});
    setup.sim.typepan = c.typepan;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    EXPECT_EQ(ConnectLines(s.Lines()), c.lines);
    EXPECT_TRUE(s.controller->CableSession.load());
    EXPECT_EQ(s.controller->ShellVersion, 600);
    EXPECT_EQ(s.controller->BuildNumber, c.build);
    EXPECT_EQ(s.shown.status, (Lines{"Проверяем версию", "Проверка оболочки"}));
    char version[32];
    std::snprintf(version, sizeof version, "REV 07.600.%03d", c.build);
    EXPECT_EQ(s.shown.Panel(t3target::PanelVersion), version);
}

INSTANTIATE_TEST_SUITE_P(
    Session, ConnectByBuild,
    ::testing::Values(
        BuildCase{57, "", "", {"CABLE CONNECT", "+v"}},
        BuildCase{58, "0000", "", {"CABLE CONNECT", "+v", "+flagact", "+dontsleep"}},
        BuildCase{58, "0004", "", {"CABLE CONNECT", "+v", "+flagact", "+dontsleep", "+PGPS"}},
        BuildCase{
            75, "0002", "0138", {"CABLE CONNECT", "+v", "+flagact", "+dontsleep", "+typepan"}},
        BuildCase{82,
                  "0000",
                  "010037",
                  {"CABLE CONNECT", "+v", "+flagact", "+dontsleep", "+typepan", "+imei"}}),
    BuildName);

struct TypeCase {
    int build;
    std::string typepan;
    int serverNameMode;
    std::string flash;
    int hardwareVariant;
};

class HardwareType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(HardwareType, IsDecodedByBuild) {
    const TypeCase& c = GetParam();
    auto setup = Cable(c.build);
    setup.sim.typepan = c.typepan;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    EXPECT_EQ(s.controller->ServerNameMode, c.serverNameMode);
    EXPECT_EQ(s.controller->FlashType, c.flash == "AT45DB161D" ? 0 : 1);
    EXPECT_EQ(s.controller->HardwareVariant, c.hardwareVariant);
    s.Drain();
    EXPECT_EQ(s.shown.Panel(t3target::PanelFlash), c.flash);
}

INSTANTIATE_TEST_SUITE_P(Session, HardwareType,
                         ::testing::Values(TypeCase{75, "0138", 1, "AT45DB161D", 0},
                                           TypeCase{75, "0230", 0, "M45PE16", 0},
                                           TypeCase{82, "FF0007", 1, "M45PE16", 0},
                                           TypeCase{82, "02003E", 2, "AT45DB161D", 1}));

TEST(Session, ConnectedSessionRunsTheWindowStepsAndShowsImei) {
    auto setup = Cable(82, {{"flagact", "0002"}});
    setup.sim.imei = "353451234567890";
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    EXPECT_EQ(s.bridge.Calls(),
              (Lines{"SetupPages", "ShowUnitMode 3 00", "ResetUpdateDialog", "OfferUpdate"}));
    EXPECT_EQ(s.shown.Panel(t3target::PanelImei), "IMEI: 353451234567890");
    // A cable session resets the window's firmware-resume state.
    EXPECT_FALSE(s.bridge.resume.Allowed);
}

TEST(Session, CableTeardownSaysCableDisconnectLast) {
    TSession s(Cable(82));
    ASSERT_TRUE(s.ConnectAndWait());
    s.Close();
    const Lines lines = s.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CABLE DISCONNECT");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CABLE DISCONNECT"), 1);
    EXPECT_FALSE(s.sim.CableSession());
}

TEST(Session, EchoedCableDisconnectDoesNotBreakTheTeardown) {
    // An echoing unit sends the word DISCONNECT back: a line failure to the
    // modem engine, which the teardown logs and survives.
    auto setup = Cable(82);
    setup.sim.echo = true;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    s.Close();
    EXPECT_EQ(s.Lines().back(), "CABLE DISCONNECT");
    EXPECT_TRUE(s.shown.Logged("Ошибка при отключении: ОШИБКА! Обрыв Соединения(DISCONNECT)!"));
}

struct RejectCase {
    std::string version;
    bool connectResult;
    std::string lastStatus;
    std::string logged;
};

class RejectedVersion : public ::testing::TestWithParam<RejectCase> {};

std::string RejectName(const ::testing::TestParamInfo<RejectCase>& param) {
    static const char* const Names[] = {"Shell499", "Shell700", "BrokenBuild"};
    return Names[param.index];
}

TEST_P(RejectedVersion, EndsAsTheUnitDeserves) {
    const RejectCase& c = GetParam();
    auto setup = Cable(82);
    setup.sim.version = c.version;
    TSession s(setup);
    const bool connected = s.ConnectAndWait();
    EXPECT_EQ(connected, c.connectResult);
    s.DrainUntil([&] { return s.shown.disconnectPressed || s.thread->Finished(); });
    ASSERT_FALSE(s.shown.status.empty());
    EXPECT_EQ(s.shown.status.back(), c.lastStatus);
    if (!c.logged.empty()) {
        EXPECT_TRUE(s.shown.Logged(c.logged)) << c.logged;
    }
    // Nothing after the version query.
    const Lines lines = ConnectLines(s.Lines());
    EXPECT_EQ(lines, (Lines{"CABLE CONNECT", "+v"}));
}

INSTANTIATE_TEST_SUITE_P(
    Session, RejectedVersion,
    ::testing::Values(
        RejectCase{"REV 07.499.100", false, "Неверная версия устройства", ""},
        // Passes the version check, fails the shell check: the dialog is
        // closed with OK and the window's Disconnect pressed.
        RejectCase{"REV 07.700.010", true, "Проверка оболочки", "Несовместимая оболочка"},
        // Build number that is no number: a conversion error.
        RejectCase{"REV 07.600.08x", false, "Ошибка при подключении!", "Ошибка при подключении: "}),
    RejectName);

TEST(Session, IncompatibleShellPressesOkThenDisconnect) {
    auto setup = Cable(82);
    setup.sim.version = "REV 07.700.010";
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(s.DrainUntil([&] { return s.shown.disconnectPressed; }));
    const auto ok =
        std::find(s.shown.controls.begin(), s.shown.controls.end(), "dlgSplash/Button1=CLICK");
    const auto disc = std::find(s.shown.controls.begin(), s.shown.controls.end(),
                                "formMain/tbtnDisconnect=CLICK");
    EXPECT_LT(ok, disc);
}

TEST(Session, BrokenBuildNumberKeepsTheSessionClosed) {
    auto setup = Cable(82);
    setup.sim.version = "REV 07.600.08x";
    TSession s(setup);
    EXPECT_FALSE(s.ConnectAndWait());
    EXPECT_FALSE(s.shown.okPressed);
    // The failed attempt still ran the teardown and reset the update dialog.
    EXPECT_EQ(s.bridge.Calls(), (Lines{"ResetUpdateDialog"}));
}

TEST(Session, GsmConnectionSetsUpTheModemAndDials) {
    TSession s(Gsm());
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    const Lines lines = s.Lines();
    const Lines head(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), 6));
    EXPECT_EQ(head, (Lines{"ATZ", "AT", "AT+CBST=7,0,1", "AT+CREG?", "ATD +79001234567", "+v"}));
    EXPECT_FALSE(s.controller->CableSession.load());
    EXPECT_EQ(s.shown.status,
              (Lines{"Инициализация модема: ATZ", "Инициализация модема: AT",
                     "Ожидания регистрации в сети: AT+CREG", "Набор номера: +79001234567",
                     "Проверяем версию", "Проверка оболочки"}));
    // A dialled session may resume an interrupted firmware write.
    EXPECT_TRUE(s.bridge.resume.Allowed);
    s.Close();
    EXPECT_FALSE(s.sim.Modem().offHook);
    const Lines after = s.Lines();
    EXPECT_TRUE(HungUp(after)) << ::testing::PrintToString(after);
    EXPECT_EQ(after.back(), "ATZ");
}

TEST(Session, CancelDuringRegistrationWaitEndsWithinOneExchange) {
    auto setup = Gsm();
    setup.sim.registration = t3sim::Registration::Searching;
    TSession s(setup);
    s.thread->Start();
    ASSERT_TRUE(s.DrainUntil([&] {
        return !s.shown.status.empty() &&
               s.shown.status.back() == "Ожидания регистрации в сети: AT+CREG" &&
               s.sim.Modem().registrationQueries >= 3;
    }));
    const auto t0 = std::chrono::steady_clock::now();
    s.thread->Stop();
    ASSERT_TRUE(s.DrainUntil([&] { return s.thread->Finished(); }, std::chrono::seconds(10)));
    // The teardown's own exchanges (+++, ATH, ATZ) come on top of the aborted one.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    EXPECT_FALSE(s.thread->Connected());
    const Lines lines = s.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ATD +79001234567"), 0);
    // Still in command mode, the escape runs into the hang-up line.
    EXPECT_TRUE(HungUp(lines)) << ::testing::PrintToString(lines);
    EXPECT_EQ(s.shown.status.back(), "Ожидания регистрации в сети: AT+CREG");
}

TEST(Session, ModemErrorDuringAnOperationEndsTheLoopAndHangsUp) {
    TSession s(Gsm());
    // A page reader that keeps the line busy until the call drops.
    s.controller->RegisterPage(t3target::PageCommon,
                               [](TController& c) {
                                   std::string v;
                                   for (int i = 0; i < 50; ++i)
                                       c.Device().QueryValue("object", v);
                               },
                               {});
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    s.controller->SetCurrentPage(t3target::PageCommon);
    s.thread->PostCommand(cmdReadPage);
    ASSERT_TRUE(s.DrainUntil([&] {
        const Lines l = s.Lines();
        return std::count(l.begin(), l.end(), "+object") >= 2;
    }));
    s.sim.DropCall();
    ASSERT_TRUE(s.DrainUntil([&] { return s.thread->Finished(); }));
    s.Drain();
    EXPECT_TRUE(s.thread->LineFailure());
    EXPECT_TRUE(
        s.shown.Logged("ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!"));
    EXPECT_TRUE(s.shown.disconnectPressed);
    // Busy marks were taken off again.
    EXPECT_TRUE(s.shown.HasControl("formMain/tbtnRead=true"));
    const Lines lines = s.Lines();
    EXPECT_TRUE(HungUp(lines)) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "ATZ");
    EXPECT_FALSE(s.sim.Modem().offHook);
}

TEST(Session, StopDuringTheWorkersOwnHangUpLetsItFinish) {
    // The loop ended by itself (the call dropped); the window's Disconnect
    // (or Ctrl+C in t3cli) comes while the worker is hanging the modem up.
    auto setup = Gsm();
    setup.timing = TPollTiming{std::chrono::milliseconds(40), 10, 30};  // "v" soon finds the drop
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    ASSERT_TRUE(s.sim.AddFault("slow:1500@cmd:ATH"));
    s.sim.DropCall();
    ASSERT_TRUE(s.DrainUntil([&] { return HungUp(s.Lines()); }));
    s.thread->Stop();
    ASSERT_TRUE(s.DrainUntil([&] { return s.thread->Finished(); }));
    s.Drain();
    EXPECT_TRUE(s.thread->LineFailure());
    const Lines lines = s.Lines();
    EXPECT_EQ(lines.back(), "ATZ") << ::testing::PrintToString(lines);
    EXPECT_FALSE(s.sim.Modem().offHook);
}

TEST(Session, IdlePollOnADrivenClock) {
    // The product's own ticks (1 s, "v" after more than 10, "PGPS" after
    // more than 30), on a poll clock moved by hand: after each move the loop
    // makes whole passes, and then what it sent is exact.
    struct Step {
        int second;
        long v;     // "+v" sent so far in the idle poll
        long pgps;  // "+PGPS" so far, in mode 5
    };
    const Step steps[] = {
        {10, 0, 0}, {11, 1, 0}, {21, 1, 0}, {22, 2, 0}, {30, 2, 0},
        {31, 2, 1}, {33, 3, 1}, {61, 4, 1}, {62, 4, 2},
    };
    for (const char* flagact : {"0004", "0000"}) {
        SCOPED_TRACE(flagact);
        const bool gpsMode = std::string(flagact) == "0004";
        auto second = std::make_shared<std::atomic<int>>(0);
        auto setup = Cable(82, {{"flagact", flagact}});
        setup.timing.Now = [second] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(second->load()));
        };
        TSession s(setup);
        ASSERT_TRUE(s.ConnectAndWait());
        ASSERT_TRUE(Running(s));
        const std::size_t connected = s.Lines().size();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.second);
            second->store(step.second);
            ASSERT_TRUE(s.LetLoopPass(2));
            const Lines all = s.Lines();
            const Lines idle(all.begin() + static_cast<long>(connected), all.end());
            EXPECT_EQ(std::count(idle.begin(), idle.end(), "+v"), step.v);
            EXPECT_EQ(std::count(idle.begin(), idle.end(), "+PGPS"), gpsMode ? step.pgps : 0);
        }
    }
}

TEST(Session, PostedCommandsRunOnceEach) {
    auto setup = Cable(82);
    setup.sim.history = 300;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    auto post = [&](std::uint8_t code, const TPageSnapshot& snap, const std::string& line) {
        const Lines before = s.Lines();
        s.controller->SetSnapshot(snap);
        s.thread->PostCommand(code);
        s.thread->PostCommand(code);  // a second post before pick-up: still one run
        EXPECT_TRUE(s.DrainUntil([&] {
            return s.thread->Command.load() == cmdIdle && s.Lines().size() > before.size();
        })) << line;
        // A run still pending would go out in one of the next passes.
        EXPECT_TRUE(s.LetLoopPass(3)) << line;
        const Lines all = s.Lines();
        const Lines added(all.begin() + static_cast<long>(before.size()), all.end());
        EXPECT_EQ(std::count(added.begin(), added.end(), line), 1)
            << ::testing::PrintToString(added);
    };
    TPageSnapshot none;
    post(cmdHistoryPointer, none, "+nspoint");
    s.Drain();
    const std::string pointer0 = "formHistory/etNspoint=";
    EXPECT_TRUE(std::any_of(s.shown.controls.begin(), s.shown.controls.end(),
                            [&](const std::string& c) {
                                return c.rfind(pointer0, 0) == 0 && c.size() == pointer0.size() + 4;
                            }))
        << ::testing::PrintToString(s.shown.controls);

    TPageSnapshot pointer;
    pointer.Edit("formHistory", "etNspoint").Text = "1a";
    post(cmdHistoryPointer, pointer, "+nspoint001A");
    post(cmdResetFlags, none, "+mflag");

    TPageSnapshot sleep;
    sleep.Edit("formEvents", "btnDontsleep0F").Down = true;
    sleep.Edit("formEvents", "btnDontsleepFF").Down = true;
    post(cmdSleepMode, sleep, "+dontsleepFF");
}

TEST(Session, SleepModeCommandLogsALineFailureAndKeepsTheSession) {
    TSession s(Gsm());
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    ASSERT_TRUE(s.sim.AddFault("drop@cmd:dontsleep"));
    TPageSnapshot sleep;
    sleep.Edit("formEvents", "btnDontsleep00").Down = true;
    s.controller->SetSnapshot(sleep);
    s.thread->PostCommand(cmdSleepMode);
    ASSERT_TRUE(s.DrainUntil([&] {
        return s.shown.Logged(
            "ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!");
    }));
    EXPECT_TRUE(s.LetLoopPass(3));
    EXPECT_FALSE(s.thread->Finished());
    EXPECT_EQ(s.thread->Command.load(), cmdIdle);
}
