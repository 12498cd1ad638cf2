// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The update dialog's rules with a form that records what the widgets and
// the main window are told, and a window thread played by the test: the
// flashing thread's updates queue up until the test serves them, as the
// blocking queued calls of the real dialog do.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "FlashRig.h"
#include "firmware/BootProtocol.h"
#include "firmware/FlashProgress.h"
#include "firmware/HexPreview.h"
#include "firmware/UpdateRules.h"

namespace {

// Plays both the widgets and the window thread. Setters are written down as text in `calls_`, so a
// test can compare whole sequences. Updates from the flashing thread wait in `queue_` until the
// test calls Serve, which runs them on the test's own thread. The recorded calls and the queue
// have a mutex each, because Serve tests its condition with the queue locked and that condition
// may read the calls.
class TFakeForm : public TUpdateDialogForm {
  public:
    void SetUnitVersion(const std::string& t) override { Note("UnitVersion " + t); }
    void SetOfferedVersion(const std::string& t) override { Note("OfferedVersion " + t); }
    void ShowOffer(bool shown) override { Note("ShowOffer " + std::to_string(shown)); }
    void SetOfferCaption(const std::string& t) override { Note("OfferCaption " + t); }
    // The colour's enum value is the index into the table, so the names must stay in the order of
    // the enum.
    void SetMessage(const std::string& t, TMessageColour c) override {
        static const char* const colours[] = {"black", "green", "red"};
        Note("Message " + t + "|" + colours[static_cast<int>(c)]);
    }
    void SetNote(const std::string& t) override { Note("Note " + t); }
    void ShowTimes(bool shown) override { Note("ShowTimes " + std::to_string(shown)); }
    // The time's text is dropped because it differs from run to run; only the fact that it was set
    // can be compared.
    void SetElapsed(const std::string&) override { Note("Elapsed"); }
    void SetRemaining(const std::string&) override { Note("Remaining"); }
    void SetProgress(int complete, int total) override {
        Note("Progress " + std::to_string(complete) + "/" + std::to_string(total));
    }
    void ShowUpdateButton(bool shown) override { Note("ShowUpdate " + std::to_string(shown)); }
    void EnableUpdateButton(bool on) override { Note("UpdateButton " + std::to_string(on)); }
    void FocusUpdateButton() override { Note("FocusUpdateButton"); }
    void EnableExitButton(bool on) override { Note("ExitButton " + std::to_string(on)); }
    void SetExitCaption(const std::string& t) override { Note("ExitCaption " + t); }
    void CloseDialog() override { Note("CloseDialog"); }
    TController* SessionController() override { return controller; }
    void LockMainWindow(bool locked) override { Note("LockMainWindow " + std::to_string(locked)); }
    void SetStatusVersion(const std::string& t) override { Note("StatusVersion " + t); }
    // Keeps the last pair alone and leaves `calls_` untouched, so the status bar's progress does
    // not disturb the exact sequences the tests compare.
    void SetServiceProgress(int complete, int total) override {
        std::lock_guard<std::mutex> lock(callsMutex_);
        serviceProgress = {complete, total};
    }
    void LogLine(const std::string& t) override { Note("Log " + t); }
    // The session's worker, played by a thread of its own.
    bool RunOnSessionWorker(const std::function<void(TController&)>& task) override {
        // Assigning to a std::thread that is still joinable ends the process, so a second task is
        // refused until the first has been joined.
        if (!controller || worker.joinable())
            return false;
        // The task is captured by value: the caller's reference may be gone before the new thread
        // gets to run it.
        worker = std::thread([this, task] { task(*controller); });
        return true;
    }
    // The call is noted before the throw, so it appears in the sequence even when the stop fails.
    void StopSessionWorker() override {
        Note("StopSessionWorker");
        if (stopWorkerFails)
            throw std::runtime_error("the worker did not end");
    }
    void DisconnectSession() override { Note("DisconnectSession"); }
    void PressConnect() override { Note("PressConnect"); }

    // Blocks the calling thread until Serve has run the step. That is why the queue can hold bare
    // pointers to the caller's `step` and `done`: both outlive the wait. Called from the serving
    // thread itself it would wait for ever, as nobody would be left to serve it.
    void RunOnWindowThread(const std::function<void()>& step) override {
        std::unique_lock<std::mutex> lock(queueMutex_);
        bool done = false;
        queue_.push_back({&step, &done});
        cv_.notify_all();
        // The notification goes to all waiters, and each one goes on only when its own flag is
        // set.
        cv_.wait(lock, [&] { return done; });
    }
    // ASSERT_TRUE returns from this function alone: after a timeout the test is marked failed, but
    // the dialog's code that called it carries on.
    void WaitUntil(const std::function<bool()>& done) override {
        ASSERT_TRUE(Serve(done)) << "the flashing thread did not end";
    }

    // The window thread's event loop: runs the queued updates until `until`.
    bool Serve(const std::function<bool()>& until,
               std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> lock(queueMutex_);
        // The condition is tested under the queue's lock and before each item, so Serve can return
        // with updates still queued; they stay there for the next call. The condition must not
        // queue anything itself.
        while (!until()) {
            if (queue_.empty()) {
                // Waits in slices of 5 ms, since the condition may come true without an update
                // being queued, as when the thread simply ends. The limit is looked at only after
                // a slice has run out with the queue empty, so a steady flow of updates is not cut
                // off by it.
                if (cv_.wait_until(lock, std::min(end, std::chrono::steady_clock::now() +
                                                           std::chrono::milliseconds(5))) ==
                        std::cv_status::timeout &&
                    std::chrono::steady_clock::now() > end)
                    return false;
                continue;
            }
            auto item = queue_.front();
            queue_.pop_front();
            // The step runs unlocked so that it can serve the queue again through WaitUntil, and
            // so that other threads can queue meanwhile. The item was copied and popped first, so
            // nobody else can take it.
            lock.unlock();
            (*item.step)();
            lock.lock();
            *item.done = true;
            // The flag is set under the lock again, so the waiting thread cannot miss it between
            // its test and its sleep.
            cv_.notify_all();
        }
        return true;
    }

    // Returns a copy, so a test can walk through it while another thread goes on noting calls.
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(callsMutex_);
        return calls_;
    }
    // The calls from the first one equal to `from` on.
    std::vector<std::string> CallsFrom(std::size_t index) const {
        // One snapshot serves both ends of the range; two calls of Calls() would give iterators
        // into different vectors. The index is clamped: of five calls, index 3 gives the last two
        // and index 9 gives none.
        const auto all = Calls();
        return {all.begin() + static_cast<long>(std::min(index, all.size())), all.end()};
    }
    // Take the mark before an action and pass it to CallsFrom afterwards to get what the action
    // caused.
    std::size_t Mark() const { return Calls().size(); }

    bool stopWorkerFails = false;
    TController* controller = nullptr;
    std::thread worker;
    std::pair<int, int> serviceProgress{0, 0};

  private:
    // Owns nothing: both pointers lead to the stack of the thread blocked in RunOnWindowThread.
    struct TItem {
        const std::function<void()>* step;
        bool* done;
    };
    void Note(const std::string& call) {
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.push_back(call);
    }
    mutable std::mutex callsMutex_;
    std::vector<std::string> calls_;
    std::mutex queueMutex_;
    std::condition_variable cv_;
    std::deque<TItem> queue_;
};

using Calls = std::vector<std::string>;

const std::string kNewer = "REV 07.600.090";

// A unit of hardware variant 1 with M memory, running build 82, and an
// image 3 of `dataLines` lines that is newer.
struct TDialogRig {
    // The faults go into the options inside the lambda because the rig takes them at construction.
    // The checks here are EXPECT, since gtest's ASSERT cannot be used in a constructor.
    explicit TDialogRig(int dataLines, std::vector<std::string> faults = {})
        : rig([&] {
              auto o = FastUnit();
              o.faults = std::move(faults);
              return o;
          }()),
          dialog(form, Images(dataLines), QuickFinalWait()) {
        EXPECT_TRUE(rig.CableConnect());
        rig.controller->HardwareVariant = 1;
        rig.controller->FlashType = 1;
        form.controller = rig.controller;
    }
    static TFirmwareImages Images(int dataLines) {
        auto image = ImagePrefix(dataLines);
        image[0] = kNewer;
        return TFirmwareImages({{{"empty"}, {"empty"}, image}});
    }
    // The body runs before the members are destroyed, also when a failed ASSERT left the test
    // early. Destroying a joinable std::thread would end the whole test program, hence the join.
    ~TDialogRig() {
        dialog.Shutdown();
        if (form.worker.joinable())
            form.worker.join();
    }

    // The order of declaration matters: the dialog is built on the form, so it comes after it and
    // is destroyed before it.
    TFlashRig rig;
    TFakeForm form;
    TUpdateDialog dialog;
};

bool Contains(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Gives the first occurrence, or the size of the list when there is none. As the left side of
// EXPECT_LT, a missing call therefore fails the check.
std::ptrdiff_t IndexOf(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
}

// The way out after a run that failed or was cancelled. After a run that ended in the Finished
// state the order differs, so those tests spell out their own.
const Calls kLeaveAndReconnect = {"ExitButton 0", "StatusVersion ",    "LockMainWindow 0",
                                  "CloseDialog",  "DisconnectSession", "PressConnect"};

const std::string kDecline = "ExitCaption Выйти без перепрошивки";
const std::string kIncomplete = "Note " + std::string(TUpdateDialog::IncompleteText);

// What the dialog shows once a run stopped by "Прервать" has ended.
Calls Stopped(bool touched) {
    // The note depends on whether the flash was touched: the incomplete-firmware text if it was,
    // an emptied note if not.
    return {"Message Перепрошивка прервана!|red", touched ? kIncomplete : "Note ", "UpdateButton 0",
            kDecline, "ExitButton 1"};
}

// The rows of the file dialog's grid for the built-in image's first lines.
std::vector<THexRow> RowsOf(int dataLines) {
    // The version line has no colon and is left out; the end record is added so that the reader
    // gets a complete hex file.
    std::string text;
    for (const auto& l : ImagePrefix(dataLines))
        if (l[0] == ':')
            text += l + "\r\n";
    std::istringstream in(text + ":00000001FF\r\n");
    return ReadHexPreview(in).Rows;
}

}  // namespace

TEST(UpdateDialog, OfferCheckChoosesByHardwareKindAndComparesVersions) {
    TDialogRig d(8);
    TController& c = *d.rig.controller;
    EXPECT_FALSE(d.dialog.OfferCheck(nullptr));
    EXPECT_TRUE(d.dialog.OfferCheck(&c));
    EXPECT_EQ(d.dialog.ChosenImage(), 3);
    // The rig's unit starts at build 82, below the image's 90. Equal and higher builds must both
    // be refused.
    c.BuildNumber = 90;
    EXPECT_FALSE(d.dialog.OfferCheck(&c)) << "equal";
    c.BuildNumber = 95;
    EXPECT_FALSE(d.dialog.OfferCheck(&c)) << "newer";
    // Build 10 would be old enough for an update, so the refusal that follows can only come from
    // the empty image. The choice is still recorded as 2.
    c.BuildNumber = 10;
    c.HardwareVariant = 0;
    EXPECT_FALSE(d.dialog.OfferCheck(&c)) << "image 2 is empty";
    EXPECT_EQ(d.dialog.ChosenImage(), 2);
    c.HardwareVariant = 1;
    // As a plain number -1 is below 90 and would pass for an old version; it has to be taken as
    // not read.
    c.ShellVersion = c.BuildNumber = -1;
    EXPECT_FALSE(d.dialog.OfferCheck(&c)) << "version not read";
}

// A build without a real image carries the stand-in: a unit of build 81 is
// offered it only when it is the simulated unit, and told what it is.
TEST(UpdateDialog, TheStandInIsOfferedToTheSimulatedUnitOnlyAndSaysWhatItIs) {
    TFlashRig rig(FastUnit());
    rig.controller->HardwareVariant = 1;
    rig.controller->FlashType = 1;
    rig.controller->BuildNumber = 81;
    TFakeForm form;
    form.controller = rig.controller;
    TUpdateDialog dialog(form, TFirmwareImages({{{"empty"}, {"empty"}, ImagePrefix(8)}}, true));
    EXPECT_FALSE(dialog.OfferCheck(rig.controller)) << "a real unit";
    // Were it shown all the same, it would not write.
    dialog.UpdateClicked(rig.controller);
    EXPECT_EQ(dialog.State(), TUpdateState::Finished) << "not started";
    EXPECT_FALSE(dialog.Flashing());
    EXPECT_TRUE(rig.sim.Lines().empty());

    EXPECT_TRUE(dialog.OfferCheck(rig.controller, true)) << "the simulated unit";
    dialog.Shown(rig.controller);
    EXPECT_TRUE(Contains(form.Calls(), "Note " + std::string(TUpdateDialog::StandInText)));
    dialog.Shutdown();
}

TEST(UpdateDialog, DecliningTheOfferUnlocksTheWindowAndKeepsTheSession) {
    TDialogRig d(8);
    ASSERT_TRUE(d.dialog.OfferCheck(d.rig.controller));
    d.dialog.Shown(d.rig.controller);
    EXPECT_EQ(d.form.Calls(),
              (Calls{"LockMainWindow 1", "ShowUpdate 1", "UpdateButton 1", "FocusUpdateButton",
                     "ExitButton 1", kDecline, "ShowTimes 0", "Progress 0/100",
                     "OfferCaption Доступна следующая версия для перепрошивки:", "ShowOffer 1",
                     "Message |black", "Note ", "UnitVersion REV 07.600.082",
                     "OfferedVersion " + kNewer}));
    // Declining sends neither DisconnectSession nor PressConnect, which is what keeps the session.
    const auto mark = d.form.Mark();
    d.dialog.ExitClicked();
    EXPECT_EQ(d.form.CallsFrom(mark), (Calls{"LockMainWindow 0", "CloseDialog"}));
    EXPECT_EQ(d.dialog.State(), TUpdateState::Idle);
}

TEST(UpdateDialog, SuccessShowsTheNewVersionAndExitReconnectsWithoutTheDialog) {
    TDialogRig d(20);
    ASSERT_TRUE(d.dialog.OfferCheck(d.rig.controller));
    d.dialog.Shown(d.rig.controller);
    auto mark = d.form.Mark();
    d.dialog.UpdateClicked(d.rig.controller);
    EXPECT_EQ(d.dialog.State(), TUpdateState::Started);
    // The exact list holds although the thread is already running: its updates wait in the queue
    // until Serve is called.
    EXPECT_EQ(d.form.CallsFrom(mark),
              (Calls{"UpdateButton 0", "ExitButton 1", "ExitCaption Прервать", "Message |black",
                     "ShowTimes 1", "StopSessionWorker"}));
    ASSERT_TRUE(d.form.Serve([&] { return !d.dialog.Flashing(); }));
    EXPECT_EQ(d.dialog.State(), TUpdateState::Finished);

    const Calls run = d.form.CallsFrom(mark);
    EXPECT_TRUE(Contains(run, "Message " + std::string(BootText::StageLoad) + "|black"));
    EXPECT_LT(IndexOf(run, "ExitButton 0"),
              IndexOf(run, "Message " + std::string(BootText::StageEnd) + "|black"))
        << "the exit button is disabled during the end command and the final wait";
    const std::string total = std::to_string(FlashThreadParts(21));
    EXPECT_TRUE(Contains(run, "Progress " + total + "/" + total)) << "full at the end";
    // Only the last seven calls are compared, as the number of progress and time updates before
    // them varies.
    const Calls tail(run.end() - 7, run.end());
    EXPECT_EQ(tail, (Calls{"UpdateButton 0", "StatusVersion " + kNewer, "UnitVersion " + kNewer,
                           "ShowOffer 0", "ExitCaption Завершить перепрошивку", "ExitButton 1",
                           "Message Перепрошивка успешно завершена!|green"}));
    EXPECT_TRUE(d.rig.sim.FlashedVersion().has_value());

    mark = d.form.Mark();
    d.dialog.ExitClicked();
    EXPECT_EQ(d.form.CallsFrom(mark), (Calls{"LockMainWindow 0", "StatusVersion ", "CloseDialog",
                                             "DisconnectSession", "PressConnect"}));
    EXPECT_EQ(d.dialog.State(), TUpdateState::Finished)
        << "the connect handler skips the connection dialog";
}

TEST(UpdateDialog, FailureSaysTheFirmwareIsIncompleteAndExitReconnectsThroughTheDialog) {
    TDialogRig d(20, {"error@block:0*"});
    d.dialog.OfferCheck(d.rig.controller);
    d.dialog.Shown(d.rig.controller);
    d.dialog.UpdateClicked(d.rig.controller);
    ASSERT_TRUE(d.form.Serve([&] { return !d.dialog.Flashing(); }));
    // A failed run stays in Running and does not reach Finished; the exit then takes the order of
    // kLeaveAndReconnect.
    EXPECT_EQ(d.dialog.State(), TUpdateState::Running);
    const Calls calls = d.form.Calls();
    const Calls tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (Calls{"Message В процессе перепрошивки возникли ошибки!|red", kIncomplete,
                           "UpdateButton 0", kDecline, "ExitButton 1"}));

    const auto mark = d.form.Mark();
    d.dialog.ExitClicked();
    EXPECT_EQ(d.form.CallsFrom(mark), kLeaveAndReconnect);
}

TEST(UpdateDialog, CancelDuringTheRunStopsItAndTheDialogSaysWhatTheUnitHolds) {
    // 200 lines make 25 blocks of eight, so a cancel at the second block, "+W0008", lands well
    // inside the run.
    TDialogRig d(200);
    d.dialog.OfferCheck(d.rig.controller);
    d.dialog.Shown(d.rig.controller);
    d.dialog.UpdateClicked(d.rig.controller);
    // Watches what the unit received, not what the form was told, so the cancel comes when the
    // flash has certainly been touched.
    ASSERT_TRUE(d.form.Serve([&] {
        const auto lines = d.rig.sim.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("+W0008", 0) == 0; });
    }));
    EXPECT_EQ(d.dialog.State(), TUpdateState::Running);
    auto mark = d.form.Mark();
    d.dialog.ExitClicked();  // "Прервать"
    EXPECT_FALSE(d.dialog.Flashing());
    // An exact match: an update still queued at the moment of the cancel must not show a stage or
    // progress any more.
    EXPECT_EQ(d.form.CallsFrom(mark), Stopped(true));
    const auto lines = d.rig.LinesAfterLast("+W0008");
    EXPECT_LE(lines.size(), 1u) << "at most the block already on its way";
    EXPECT_FALSE(d.rig.sim.FlashedVersion().has_value());

    mark = d.form.Mark();
    d.dialog.ExitClicked();
    EXPECT_EQ(d.form.CallsFrom(mark), kLeaveAndReconnect);
}

TEST(UpdateDialog, CancelInStateOneStopsBeforeTheFlashIsTouched) {
    TDialogRig d(20);
    d.dialog.OfferCheck(d.rig.controller);
    d.dialog.Shown(d.rig.controller);
    d.dialog.UpdateClicked(d.rig.controller);
    // Nothing served yet: the thread's first update waits for the window.
    EXPECT_EQ(d.dialog.State(), TUpdateState::Started);
    auto mark = d.form.Mark();
    d.dialog.ExitClicked();
    EXPECT_EQ(d.form.CallsFrom(mark), Stopped(false));
    // The thread may or may not have sent "+BL" before the cancel reached it, so both outcomes are
    // accepted.
    const auto lines = d.rig.LinesAfterLast("CABLE CONNECT");
    EXPECT_TRUE(lines.empty() || lines == Calls{"+BL"}) << "nothing past the boot loader's entry";
    mark = d.form.Mark();
    d.dialog.ExitClicked();
    EXPECT_EQ(d.form.CallsFrom(mark), kLeaveAndReconnect);
}

TEST(UpdateDialog, AStartThatFailsEndsInStateThree) {
    // Two ways to fail: the image is gone by the time of the click, or stopping the session's
    // worker throws. The memory type is changed after the offer, so the click has to choose the
    // image anew.
    for (const bool noImage : {false, true}) {
        TDialogRig d(20);
        d.dialog.OfferCheck(d.rig.controller);
        d.dialog.Shown(d.rig.controller);
        if (noImage)
            d.rig.controller->FlashType = 0;  // variant 1 with AT memory has no image
        else
            d.form.stopWorkerFails = true;
        auto mark = d.form.Mark();
        d.dialog.UpdateClicked(d.rig.controller);
        const Calls calls = d.form.CallsFrom(mark);
        // The calls common to both failures; whatever comes before them is left unchecked.
        EXPECT_EQ(Calls(calls.end() - 3, calls.end()),
                  (Calls{"UpdateButton 0", kDecline, "ExitButton 1"}));
        EXPECT_EQ(d.dialog.State(), TUpdateState::Finished);
        EXPECT_FALSE(d.dialog.Flashing());
        mark = d.form.Mark();
        d.dialog.ExitClicked();
        EXPECT_EQ(d.form.CallsFrom(mark),
                  (Calls{"LockMainWindow 0", "StatusVersion ", "CloseDialog", "DisconnectSession",
                         "PressConnect"}));
    }
}

// The service write runs on the session's worker and shows itself in the
// dialog as a run of the flashing thread does; it ends with a message, and
// after success the exit reconnects so the unit's new version is read.
TEST(UpdateDialog, TheServiceWriteShowsItsRunAndEndsWithAMessage) {
    TDialogRig d(8);
    d.dialog.ServiceWrite(d.rig.controller, RowsOf(20), "image.hex", {450, 150, 1});
    EXPECT_TRUE(d.dialog.Flashing());
    const Calls start = d.form.Calls();
    for (const std::string& call :
         {std::string("LockMainWindow 1"), std::string("ShowUpdate 0"),
          std::string("ExitCaption Прервать"), std::string("OfferCaption Файл прошивки:"),
          std::string("OfferedVersion image.hex"), std::string("UnitVersion REV 07.600.082")})
        EXPECT_TRUE(Contains(start, call)) << call;
    ASSERT_TRUE(d.form.Serve([&] { return !d.dialog.Flashing(); }));
    // Joined before `serviceProgress` is read, as the test reads it without the mutex.
    d.form.worker.join();
    EXPECT_EQ(d.dialog.State(), TUpdateState::Finished);
    const Calls run = d.form.Calls();
    EXPECT_LT(IndexOf(run, "Message " + std::string(BootText::StageErase) + "|black"),
              IndexOf(run, "Message " + std::string(BootText::StageLoad) + "|black"));
    EXPECT_LT(IndexOf(run, "ExitButton 0"),
              IndexOf(run, "Message " + std::string(BootText::StageEnd) + "|black"))
        << "no cancel during the end command";
    EXPECT_TRUE(Contains(run, "Elapsed"));
    const Calls tail(run.end() - 6, run.end());
    EXPECT_EQ(tail,
              (Calls{"StatusVersion ", "ShowOffer 0", "ExitCaption Завершить перепрошивку",
                     "ExitButton 1", "Message Перепрошивка успешно завершена!|green", "Note "}));
    // Twenty data rows and the row of the end record make 21. In blocks of eight rows the data
    // needs three, the last one filled up with four rows of padding.
    const int total = ServiceParts(21);
    EXPECT_EQ(d.form.serviceProgress, std::make_pair(total, total)) << "the status bar's bar";
    EXPECT_EQ(d.rig.sim.BootBlocksAccepted(), 3);
    EXPECT_TRUE(d.rig.sim.FlashedVersion().has_value());

    const auto mark = d.form.Mark();
    d.dialog.ExitClicked();
    // Unlike the exit after an ordinary update, this one also brings back the update button that
    // the service write had hidden.
    EXPECT_EQ(d.form.CallsFrom(mark),
              (Calls{"ExitButton 0", "StatusVersion ", "LockMainWindow 0", "CloseDialog",
                     "ShowUpdate 1", "DisconnectSession", "PressConnect"}));
    EXPECT_FALSE(d.rig.controller->DisconnectOnExit.load());
}
