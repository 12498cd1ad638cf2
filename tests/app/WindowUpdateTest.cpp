// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update in the real window against the stand-in unit on a
// pty: the offer after a connection, declining it, the built-in stand-in
// offered to the simulated unit only, a run with the update dialog and the
// reconnect after it, a failed run, and the hidden service menu writing a
// hex file (srec_cat's, and the stand-in's) on the session's worker with a
// cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/MainWindow.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateRules.h"
#include "firmware/ui/FormUpdateIns.h"
#include "firmware/ui/FormUpdateInsertion.h"
#include "pages/PageBase.h"
#include "registry/UnitRegistry.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"

namespace {

const QString kNewer = QStringLiteral("REV 07.600.090");

// Image 3 cut to its first data lines under a newer header.
TFirmwareImages NewerImage(int dataLines) {
    const TFirmwareImages builtin = TFirmwareImages::Builtin();
    const auto& all = builtin.Lines(3);
    std::vector<std::string> image(all.begin(), all.begin() + 1 + dataLines);
    image[0] = kNewer.toStdString();
    return TFirmwareImages({{{"empty"}, {"empty"}, image}});
}

struct TUpdateWindowSession {
    explicit TUpdateWindowSession(t3sim::Options options = {}) {
        options.latencyMs = 2;
        options.eraseDelayMs = 10;
        options.history = 16;
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        if (!sim->Start(&error))
            ADD_FAILURE() << error;
        // The connection dialog must not come: a test that gets it is told
        // at once instead of waiting for a user.
        dialogs.execHandlers[QStringLiteral("dlgConnect")] = [](QDialog&) {
            return int(QDialog::Rejected);
        };
        window = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
        window->show();
    }
    // A unit of the kind image 3 is for (hardware variant 1, M memory),
    // running build 82; after a write it answers with the newer version.
    static t3sim::Options UpdatableUnit() {
        t3sim::Options o;
        o.typepan = "010000";
        o.flashedVersion = kNewer.toStdString();
        return o;
    }

    bool Connect() {
        window->PresetConnection(QString::fromStdString(sim->DevicePath()), phone, true, true);
        window->Connect();
        return window->Connected();
    }
    TformUpdateIns& Dialog() const { return *window->UpdateDialog(); }
    template <class T>
    T* Child(const char* name) const {
        return Dialog().findChild<T*>(QString::fromLatin1(name));
    }
    QAction* Action(const char* name) const {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    std::vector<std::string> Lines() const { return sim->Lines(); }
    int Count(const std::string& line) const {
        const auto lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Lines from the first one beginning with `marker` on.
    std::vector<std::string> From(const std::string& marker) const {
        const auto lines = Lines();
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.rfind(marker, 0) == 0; });
        return {it, lines.end()};
    }
    // Returns once the worker has passed its after-connection calls (the
    // update offer among them) and runs its loop.
    bool WorkerSettled() {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        bool posted = false;
        return WaitUntil(
            [&] {
                if (!posted && window->Worker())
                    posted = window->Worker()->PostTask([ran](TController&) { *ran = true; });
                return ran->load();
            },
            60000);
    }

    QString phone;  // empty: the cable
    std::unique_ptr<t3sim::Simulator> sim;
    TScriptedDialogs dialogs;
    std::unique_ptr<TformMain> window;
};

// The service access code in the user's deployment defaults and in
// current.ini shows the hidden menu; `simulator` adds what the built-in
// simulated unit plays.
void WriteSettings(const std::string& simulator = {}) {
    const TAppPaths paths = TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath());
    TAppPaths::MakePrivateDir(paths.ConfigDir());
    for (const auto& [file, text] :
         {std::pair{paths.UserDefaults(), "[Service]\nAccessCode=t3-service\n" + simulator},
          std::pair{paths.CurrentIni(),
                    std::string("[Update]\nUpdatePanelVersion=t3-service\n")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.c_str());
    }
}

// The file dialog answered by choosing `path` and pressing OK.
void ChooseFile(TUpdateWindowSession& s, const QString& path) {
    s.dialogs.execHandlers[QStringLiteral("formUpdateInsertion")] = [&s, path](QDialog& d) {
        s.dialogs.paths.push_back(path);
        d.findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
        d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        return d.result();
    };
}

bool Locked(const TUpdateWindowSession& s) {
    return !s.Action("tbtnDisconnect")->isEnabled() && !s.Action("tbtnReadAll")->isEnabled() &&
           !s.Action("tbtnDefault")->isEnabled() && !s.Action("tbtnDefaultAll")->isEnabled() &&
           !s.window->findChild<QTreeWidget*>(QStringLiteral("tv1"))->isEnabled() &&
           !s.window->findChild<QMenu*>(QStringLiteral("mnuFile"))->menuAction()->isEnabled() &&
           !s.window->CurrentPage()->isEnabled();
}

}  // namespace

TEST(WindowUpdate, AnOlderUnitIsOfferedTheImageAndDecliningKeepsTheSession) {
    TUpdateWindowSession s(TUpdateWindowSession::UpdatableUnit());
    s.window->InstallUpdateDialog(NewerImage(20), {450, 150});
    EXPECT_TRUE(s.window->windowTitle().endsWith(
        QStringLiteral(" (Update: Tarvik3P with M memory: REV 07.600.090)")))
        << s.window->windowTitle().toStdString();
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(WaitUntil([&] { return s.Dialog().isVisible(); }));
    EXPECT_EQ(s.Child<QLabel>("lbOldName")->text(), QStringLiteral("REV 07.600.082"));
    EXPECT_EQ(s.Child<QLabel>("lbNewName")->text(), kNewer);
    EXPECT_TRUE(s.window->Bridge().UpdateDialogVisible());
    EXPECT_TRUE(Locked(s));

    s.Child<QPushButton>("btnExit")->click();
    EXPECT_FALSE(s.Dialog().isVisible());
    EXPECT_FALSE(s.window->Bridge().UpdateDialogVisible());
    EXPECT_TRUE(s.Action("tbtnDisconnect")->isEnabled());
    EXPECT_TRUE(s.Action("tbtnDefault")->isEnabled());
    EXPECT_TRUE(s.window->CurrentPage()->isEnabled());
    EXPECT_TRUE(s.window->Connected());
    ASSERT_NE(s.window->Worker(), nullptr);
    EXPECT_FALSE(s.window->Worker()->Finished()) << "the session goes on";
    EXPECT_EQ(s.Count("CABLE DISCONNECT"), 0);
    EXPECT_EQ(s.Count("+BL"), 0);
}

TEST(WindowUpdate, NoOfferForAUnitAsNewAsTheImageOrOfAKindWithoutOne) {
    for (const bool sameVersion : {true, false}) {
        t3sim::Options o = TUpdateWindowSession::UpdatableUnit();
        if (sameVersion)
            o.build = 90;
        else
            o.typepan.clear();  // hardware variant 0, AT memory: image 1 is "empty"
        TUpdateWindowSession s(o);
        s.window->InstallUpdateDialog(NewerImage(20), {450, 150});
        ASSERT_TRUE(s.Connect());
        ASSERT_TRUE(s.WorkerSettled());
        EXPECT_FALSE(s.Dialog().isVisible()) << sameVersion;
        EXPECT_TRUE(s.Action("tbtnDisconnect")->isEnabled());
    }
}

class WindowUpdateRun : public ::testing::TestWithParam<bool> {};

// Over the cable, and through the GSM modem (true).
TEST_P(WindowUpdateRun, FlashesTheUnitAndItsExitReconnectsWithoutTheConnectionDialog) {
    const bool gsm = GetParam();
    t3sim::Options options = TUpdateWindowSession::UpdatableUnit();
    options.modem = gsm;
    options.dialDelayMs = 200;
    TUpdateWindowSession s(options);
    if (gsm)
        s.phone = QStringLiteral("+79001234567");
    const std::string dial = "ATD " + s.phone.toStdString();
    // The session's opening line, cable or call.
    const std::string opening = gsm ? dial : "CABLE CONNECT";
    // What ends the session, over the cable or on the call.
    auto ended = [&] {
        return gsm ? s.Count("ATH") + s.Count("+++ATH") : s.Count("CABLE DISCONNECT");
    };
    s.window->InstallUpdateDialog(NewerImage(20), {450, 150});
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(WaitUntil([&] { return s.Dialog().isVisible(); }));
    s.Child<QPushButton>("btnUpdateVer")->click();
    auto* bar = s.Child<QProgressBar>("RzProgressBar1");
    auto* message = s.Child<QLabel>("lbError");
    bool progressShown = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            progressShown = progressShown || (bar->value() > 0 && bar->value() < bar->maximum());
            return message->text() == QStringLiteral("Перепрошивка успешно завершена!");
        },
        60000));
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(s.Child<QPushButton>("btnExit")->text(), QStringLiteral("Завершить перепрошивку"));
    EXPECT_EQ(s.window->PanelText(2), kNewer);
    EXPECT_TRUE(Locked(s)) << "locked until the dialog is left";
    EXPECT_EQ(s.sim->FlashedVersion(), std::optional<std::string>(kNewer.toStdString()));
    // The worker stopped without ending the session.
    EXPECT_TRUE(s.window->Worker()->Finished());
    EXPECT_EQ(ended(), 0);
    const auto run = s.From("+BL");
    ASSERT_GE(run.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(run.begin(), run.begin() + 3),
              (std::vector<std::string>{"+BL", "+v", "+BE"}));

    s.dialogs.Take();
    s.Child<QPushButton>("btnExit")->click();
    EXPECT_FALSE(s.Dialog().isVisible());
    ASSERT_TRUE(WaitUntil([&] { return s.Count(opening) == 2 && s.window->Connected(); }, 60000));
    const QStringList notes = s.dialogs.Take();
    EXPECT_FALSE(notes.contains(QStringLiteral("exec dlgConnect")))
        << notes.join('\n').toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("exec dlgSplash")));
    EXPECT_EQ(ended(), 1) << "the old session ended first";
    EXPECT_EQ(s.window->PanelText(1), s.phone);
    ASSERT_TRUE(s.WorkerSettled());
    EXPECT_EQ(s.window->PanelText(2), kNewer);
    EXPECT_FALSE(s.Dialog().isVisible()) << "the unit runs the image now";
    EXPECT_TRUE(s.Action("tbtnDisconnect")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Links, WindowUpdateRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("Gsm") : std::string("Cable");
                         });

TEST(WindowUpdate, AFailedRunSaysSoAndItsExitAsksForTheConnectionAgain) {
    t3sim::Options o = TUpdateWindowSession::UpdatableUnit();
    o.faults = {"error@block:0*"};
    TUpdateWindowSession s(o);
    s.window->InstallUpdateDialog(NewerImage(20), {450, 150});
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(WaitUntil([&] { return s.Dialog().isVisible(); }));
    s.Child<QPushButton>("btnUpdateVer")->click();
    auto* message = s.Child<QLabel>("lbError");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return message->text() == QStringLiteral("В процессе перепрошивки возникли ошибки!");
        },
        60000));
    EXPECT_FALSE(s.Child<QPushButton>("btnUpdateVer")->isEnabled());
    s.dialogs.Take();
    s.Child<QPushButton>("btnExit")->click();
    EXPECT_FALSE(s.Dialog().isVisible());
    ASSERT_TRUE(
        WaitUntil([&] { return s.dialogs.notes.contains(QStringLiteral("exec dlgConnect")); }));
    EXPECT_FALSE(s.window->Connected());
    EXPECT_EQ(s.window->Worker(), nullptr);
    EXPECT_EQ(s.Count("CABLE DISCONNECT"), 1);
    EXPECT_TRUE(s.Action("tbtnConnect")->isEnabled());
    EXPECT_FALSE(s.sim->FlashedVersion().has_value());
}

// A build without a real image carries the stand-in: a unit of build 81 on
// a real line is offered nothing and the caption names no update; the
// built-in simulated unit, told to play such a unit, is offered it with a
// plain word on what it is.
TEST(WindowUpdate, TheStandInIsOfferedToTheSimulatedUnitOnly) {
    if (!TFirmwareImages::BuiltinIsStandIn())
        GTEST_SKIP() << "the build carries a real image";
    {
        t3sim::Options o = TUpdateWindowSession::UpdatableUnit();
        o.build = 81;
        TUpdateWindowSession s(o);  // the images this build carries
        EXPECT_FALSE(s.window->windowTitle().contains(QStringLiteral("(Update:")))
            << s.window->windowTitle().toStdString();
        ASSERT_TRUE(s.Connect());
        ASSERT_TRUE(s.WorkerSettled());
        EXPECT_FALSE(s.Dialog().isVisible());
        EXPECT_EQ(s.Count("+BL"), 0);
    }
    WriteSettings("[Simulator]\nBuild=81\nTypePan=010000\n");
    TUpdateWindowSession s;
    s.window->PresetConnection(QStringLiteral("Симулятор Tarvik-3"), QString(), true, true);
    s.window->Connect();
    ASSERT_TRUE(s.window->Connected()) << s.dialogs.notes.join('\n').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return s.Dialog().isVisible(); }, 60000));
    EXPECT_EQ(s.Child<QLabel>("lbOldName")->text(), QStringLiteral("REV 07.600.081"));
    EXPECT_EQ(s.Child<QLabel>("lbNewName")->text(), QStringLiteral("REV 07.600.082"));
    auto* note = s.Child<QLabel>("lbNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QString::fromUtf8(TUpdateDialog::StandInText));
    s.Child<QPushButton>("btnExit")->click();
    EXPECT_TRUE(s.window->Connected());
}

// The firmware run the window recorded last in its registry, as the
// registry gives it back ({} before there is one).
QJsonObject RecordedFlash(QString* result = nullptr) {
    TUnitRegistry registry;
    TRegistryError error;
    if (!registry.Open(TRegistryLocation::Sqlite(qEnvironmentVariable("XDG_DATA_HOME") +
                                                 QStringLiteral("/t3config/registry.sqlite")),
                       {}, error))
        return {};
    std::vector<TUnitRow> units;
    QJsonObject found;
    if (registry.Units(units, error))
        for (const TUnitRow& u : units) {
            TUnitTimeline t;
            if (registry.Timeline(u.imei, t, error))
                for (const auto& s : t.sessions)
                    for (const auto& e : s.events)
                        if (e.kind == QLatin1String(t3event::Flash)) {
                            found = e.detail;
                            if (result)
                                *result = e.result;
                        }
        }
    return found;
}

TEST(WindowUpdate, TheServiceMenuWritesAHexFileOnTheWorkerAndAfterSuccessReadsTheNewVersion) {
    WriteSettings();
    QTemporaryDir dir;
    const std::string bin = dir.filePath(QStringLiteral("image.bin")).toStdString();
    const QString hex = dir.filePath(QStringLiteral("image.hex"));
    {
        std::ofstream out(bin, std::ios::binary);
        for (int i = 0; i < 300; ++i)
            out.put(static_cast<char>(i * 7 + 3));
    }
    const std::string command = std::string(SREC_CAT_PATH) + " '" + bin + "' -binary -o '" +
                                hex.toStdString() + "' -intel -Output_Block_Size=32";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    t3sim::Options options;
    options.flashedVersion = kNewer.toStdString();
    TUpdateWindowSession s(options);
    s.window->SetServiceTiming({450, 150, 10});
    ASSERT_TRUE(s.window->ServiceMenuShown());
    QAction* menu = s.Action("mnuUpdate");
    ASSERT_TRUE(menu->isVisible());
    ChooseFile(s, hex);
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(s.WorkerSettled());
    // A read of every page is under way when the menu is used: the
    // procedure waits for it, and nothing else comes between its exchanges.
    s.window->ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return s.Count("+object") == 1; }));
    s.dialogs.Take();
    menu->trigger();
    EXPECT_EQ(s.dialogs.Take().mid(0, 2), (QStringList{QStringLiteral("exec formUpdateInsertion"),
                                                       QStringLiteral("open Открыть")}));
    EXPECT_EQ(s.dialogs.lastFolder, QDir::homePath());

    // The write shows itself in the update dialog, the window locked.
    EXPECT_TRUE(s.Dialog().isVisible());
    EXPECT_TRUE(Locked(s));
    EXPECT_EQ(s.Child<QLabel>("lbNewName")->text(), QStringLiteral("image.hex"));
    EXPECT_TRUE(s.Child<QPushButton>("btnUpdateVer")->isHidden());
    auto* message = s.Child<QLabel>("lbError");
    ASSERT_TRUE(WaitUntil(
        [&] { return message->text() == QStringLiteral("Перепрошивка успешно завершена!"); },
        60000));

    // 300 bytes in 32-byte records: 19 rows of the grid, three blocks.
    const auto run = s.From("+BL");
    ASSERT_EQ(run.size(), 7u) << ::testing::PrintToString(run);
    EXPECT_EQ(run[1], "+v");
    EXPECT_EQ(run[2], "+BE");
    EXPECT_EQ(run[3].substr(0, 7), "+W0000:");
    EXPECT_EQ(run[4].substr(0, 7), "+W0008:");
    EXPECT_EQ(run[5].substr(0, 7), "+W0010:");
    EXPECT_EQ(run[6].substr(0, 3), "+EE");
    EXPECT_EQ(s.sim->BootBlocksAccepted(), 3);
    EXPECT_TRUE(s.sim->FlashedVersion().has_value());
    const QProgressBar& bar = s.window->ServiceProgress();
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_EQ(bar.maximum(), (20 - 1) / 8 + 103);
    const auto all = s.Lines();
    const auto bl = std::find(all.begin(), all.end(), "+BL");
    EXPECT_NE(std::find(all.begin(), bl, "+enaing"), bl) << "the read of all pages ended first";
    s.window->DrainNow();
    const QString log = s.window->Log().toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("#Modem<-: +W0008:")));
    EXPECT_TRUE(log.contains(QStringLiteral("#Modem<-: +EE")));
    EXPECT_FALSE(log.contains(QStringLiteral("#Modem<-: +BE")));
    EXPECT_EQ(s.window->PanelText(2), QString()) << "the old version is gone";

    // "Завершить перепрошивку" ends the session and meets the unit afresh:
    // the status bar shows the version it now reports.
    auto* exit = s.Child<QPushButton>("btnExit");
    EXPECT_EQ(exit->text(), QStringLiteral("Завершить перепрошивку"));
    s.dialogs.Take();
    exit->click();
    EXPECT_FALSE(s.Dialog().isVisible());
    ASSERT_TRUE(
        WaitUntil([&] { return s.Count("CABLE CONNECT") == 2 && s.window->Connected(); }, 60000));
    EXPECT_EQ(s.From("+EE")[1], "CABLE DISCONNECT");
    EXPECT_FALSE(s.dialogs.Take().contains(QStringLiteral("exec dlgConnect")));
    ASSERT_TRUE(s.WorkerSettled());
    EXPECT_EQ(s.window->PanelText(2), kNewer);

    // The registry keeps the run, recorded where the dialog's write ended.
    QString result;
    ASSERT_TRUE(WaitUntil([&] { return !RecordedFlash().isEmpty(); }, 10000));
    const QJsonObject flash = RecordedFlash(&result);
    EXPECT_EQ(result, QStringLiteral("done"));
    EXPECT_EQ(flash.value(QStringLiteral("source")).toString(), QStringLiteral("file"));
    EXPECT_EQ(flash.value(QStringLiteral("image")).toString(), hex) << "the path, not the name";
    EXPECT_EQ(flash.value(QStringLiteral("blocks")).toInt(), 3);
    EXPECT_EQ(flash.value(QStringLiteral("written")).toInt(), 3);
    EXPECT_EQ(flash.value(QStringLiteral("identity")).toString().size(), 64);

    // Without a session the menu only resets the bar; the file dialog now
    // starts in the folder of the file chosen last.
    s.window->Disconnect();
    menu->trigger();
    EXPECT_EQ(s.dialogs.lastFolder, dir.path());
    EXPECT_EQ(bar.value(), 0);
}

// The stand-in's hex file written from the service menu and stopped with
// "Прервать": the window keeps answering (the log fills in while the write
// runs), the write stops before its next block, and the dialog says that
// the unit's firmware is incomplete.
TEST(WindowUpdate, TheServiceWriteOfTheStandInStopsBetweenBlocksOnCancel) {
    WriteSettings();
    TUpdateWindowSession s;
    s.window->SetServiceTiming({450, 150, 10});
    ChooseFile(s, QString::fromUtf8(STAND_IN_HEX_PATH));
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(s.WorkerSettled());
    s.Action("mnuUpdate")->trigger();
    ASSERT_TRUE(s.Dialog().isVisible());
    auto* exit = s.Child<QPushButton>("btnExit");
    EXPECT_EQ(exit->text(), QStringLiteral("Прервать"));
    EXPECT_TRUE(exit->isEnabled());
    // The log shows the blocks as they go: the window thread drains it
    // while the worker writes.
    ASSERT_TRUE(WaitUntil(
        [&] { return s.window->Log().toPlainText().contains(QStringLiteral("#Modem<-: +W0010:")); },
        60000));
    EXPECT_TRUE(s.window->ServiceFlashRunning());
    EXPECT_GT(s.Child<QProgressBar>("RzProgressBar1")->value(), 0);
    EXPECT_FALSE(s.Child<QLabel>("lbTimeAfter")->text().isEmpty());
    exit->click();
    EXPECT_FALSE(exit->isEnabled()) << "until the block on its way is done";
    auto* message = s.Child<QLabel>("lbError");
    ASSERT_TRUE(WaitUntil([&] { return !s.window->ServiceFlashRunning(); }, 60000));
    EXPECT_EQ(message->text(), QString::fromUtf8(ServiceText::Cancelled));
    auto* note = s.Child<QLabel>("lbNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QString::fromUtf8(TUpdateDialog::IncompleteText));
    EXPECT_EQ(exit->text(), QStringLiteral("Выйти без перепрошивки"));
    const auto blocks = s.From("+W0010");
    EXPECT_LE(blocks.size(), 2u) << "at most the block on its way when Прервать came";
    EXPECT_EQ(s.Count("+BE"), 1);
    EXPECT_FALSE(s.sim->FlashedVersion().has_value());
    s.window->DrainNow();
    EXPECT_TRUE(s.window->Log().toPlainText().contains(QString::fromUtf8(ServiceText::Cancelled)));

    // Leaving ends the session: the unit waits in its boot loader.
    exit->click();
    EXPECT_FALSE(s.Dialog().isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !s.window->Connected(); }, 60000));
    EXPECT_EQ(s.Count("CABLE DISCONNECT"), 1);
    EXPECT_EQ(s.Count("CABLE CONNECT"), 1) << "no reconnect after a cancel";
    EXPECT_EQ(s.window->PanelText(2), QStringLiteral("Версия прошивки:"))
        << "the unit no longer runs the version read: the panel is as at start";
    EXPECT_TRUE(s.Action("tbtnConnect")->isEnabled());
}

// Closing the window while the unit's firmware is being written asks first,
// for the built-in run (which has stopped the session's worker) and for the
// service write (on the worker) alike: "Нет" lets the write go on, "Да"
// stops it and the window closes.
TEST(WindowUpdate, ClosingWhileTheFirmwareIsWrittenAsksFirst) {
    const QString question =
        QStringLiteral("question T3config: Идёт перепрошивка панели. Прервать её и выйти?");
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "service write" : "built-in run");
        if (service)
            WriteSettings();
        TUpdateWindowSession s(service ? t3sim::Options{} : TUpdateWindowSession::UpdatableUnit());
        if (service) {
            s.window->SetServiceTiming({450, 150, 10});
            ChooseFile(s, QString::fromUtf8(STAND_IN_HEX_PATH));
        } else {
            s.window->InstallUpdateDialog(NewerImage(400), {450, 150});
        }
        ASSERT_TRUE(s.Connect());
        if (service) {
            ASSERT_TRUE(s.WorkerSettled());
            s.Action("mnuUpdate")->trigger();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return s.Dialog().isVisible(); }));
            s.Child<QPushButton>("btnUpdateVer")->click();
        }
        ASSERT_TRUE(
            WaitUntil([&] { return s.Child<QProgressBar>("RzProgressBar1")->value() > 0; }, 60000));
        s.dialogs.Take();

        s.dialogs.answers = {TDialogs::No};
        s.window->close();
        EXPECT_EQ(s.dialogs.Take(), QStringList{question});
        EXPECT_TRUE(s.window->isVisible());
        EXPECT_TRUE(s.Dialog().Rules().Flashing());

        s.dialogs.answers = {TDialogs::Yes};
        s.window->close();
        EXPECT_EQ(s.dialogs.Take(), QStringList{question});
        EXPECT_FALSE(s.window->isVisible());
        EXPECT_FALSE(s.Dialog().Rules().Flashing());
        EXPECT_FALSE(s.sim->FlashedVersion().has_value());
    }
}
