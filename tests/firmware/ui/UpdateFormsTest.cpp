// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The update dialog on real widgets, offscreen, with the in-process stand-in
// on a pty as the unit and a recording main window; the firmware file
// dialog with files srec_cat wrote.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "device/Convert.h"
#include "firmware/BootProtocol.h"
#include "firmware/ui/FormUpdateIns.h"
#include "firmware/ui/FormUpdateInsertion.h"
#include "pages/ControlKinds.h"
#include "tests/firmware/FlashRig.h"
#include "tests/support/QtTestKit.h"

namespace {

// What the dialog asks of the main window, noted.
class TRecordingWindow : public TUpdateWindow {
  public:
    // Null until TDialogSession's constructor sets it, so a dialog used before then would see no
    // session.
    TController* SessionController() override { return controller; }
    // Calls are noted as plain text in the order they come, so a test that compares the whole list
    // checks the order of the calls and the absence of others as well.
    void LockMainWindow(bool locked) override {
        notes << QStringLiteral("lock %1").arg(locked ? 1 : 0);
    }
    void SetStatusVersion(const QString& text) override {
        notes << QStringLiteral("status ") + text;
    }
    void StopSessionWorker() override { notes << QStringLiteral("stop worker"); }
    // Answers false without running the function and leaves no note, so the lists the tests
    // compare say nothing about such calls.
    bool RunOnSessionWorker(const std::function<void(TController&)>&) override { return false; }
    void SetServiceProgress(int, int) override {}
    void LogLine(const QString&) override {}
    void DisconnectSession() override { notes << QStringLiteral("disconnect"); }
    void PressConnect() override { notes << QStringLiteral("connect"); }
    // Kept apart from the notes, so that showing or hiding the dialog adds no entry to the lists
    // compared below.
    void UpdateDialogShown(bool shown) override { visible = shown; }

    TController* controller = nullptr;
    QStringList notes;
    bool visible = false;
};

// The real dialog, noting the stage texts as they are set (a label keeps
// only the last one).
class TNotingDialog : public TformUpdateIns {
  public:
    using TformUpdateIns::TformUpdateIns;
    // Records a text only when it is not empty and differs from the last one recorded. Setting A,
    // A, empty, A leaves a single A, so a stage that is set repeatedly counts once. The base class
    // is called in every case, so the label behaves as in the real dialog.
    void SetMessage(const std::string& text, TMessageColour colour) override {
        if (!text.empty() && (messages.empty() || messages.back() != text))
            messages.push_back(text);
        TformUpdateIns::SetMessage(text, colour);
    }
    std::vector<std::string> messages;
};

// Replaces only the name line of the image; the data lines stay those of ImagePrefix. The two can
// therefore differ: after a good run the window is told 07.600.090 while the simulated unit is
// expected to report 07.600.082.
const std::string kNewer = "REV 07.600.090";

// The number of data lines decides how long a run lasts: 8 where nothing is flashed, 20 for a run
// taken to its end, 400 where the test has to step in while the run is still going.
TFirmwareImages NewerImage(int dataLines) {
    auto image = ImagePrefix(dataLines);
    image[0] = kNewer;
    // Three images, of which only the last has lines to send; the first two hold a single word.
    return TFirmwareImages({{{"empty"}, {"empty"}, image}});
}

template <class T>
T* Child(QWidget* parent, const char* name) {
    // findChild gives null for an unknown name and also for a widget of another type. EXPECT is
    // used because ASSERT can only leave a function that returns void.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// What the user sees: every label with its text, colour and visibility,
// the progress and the buttons with their captions.
QString Screen(QWidget* dialog) {
    // The order of the lines is fixed by the lists here and not by the layout. The tests match
    // runs of several neighbouring lines, so reordering the names breaks them.
    QStringList lines;
    for (const char* name : {"Label2", "lbOldName", "Label1", "lbNewName", "lbError", "lbNote",
                             "lbTimeAfterHead", "lbTimeAfter", "lbTimeLostHead", "lbTimeLost"}) {
        auto* l = Child<QLabel>(dialog, name);
        QString line = QString::fromLatin1(name) + QStringLiteral(" \"") + l->text() + '"';
        // Qt sets this attribute once a widget is given a palette of its own, so a colour is
        // printed just for labels that were coloured on purpose, even when that colour is black.
        if (l->testAttribute(Qt::WA_SetPalette))
            line += ' ' + ColorName(l->palette().color(QPalette::WindowText));
        // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
        // false for every label while the dialog is off the screen.
        if (l->isHidden())
            line += QStringLiteral(" hidden");
        lines << line;
    }
    auto* bar = Child<QProgressBar>(dialog, "RzProgressBar1");
    lines << QStringLiteral("RzProgressBar1 %1/%2").arg(bar->value()).arg(bar->maximum());
    for (const char* name : {"btnUpdateVer", "btnExit"}) {
        auto* b = Child<QPushButton>(dialog, name);
        lines << QString::fromLatin1(name) + QStringLiteral(" \"") + b->text() + '"' +
                     (b->isEnabled() ? QString() : QStringLiteral(" disabled"));
    }
    return lines.join('\n') + '\n';
}

// A connected unit, a recording window and the dialog between them. Use it in the order Offer,
// then Flash; Flash only presses the button and relies on the dialog having been offered.
struct TDialogSession {
    explicit TDialogSession(int dataLines, std::vector<std::string> faults = {})
        : rig([&] {
              // The rig takes its options in its constructor, so the faults have to be put into
              // them here, within the initialiser.
              auto o = FastUnit();
              o.faults = std::move(faults);
              return o;
          }()),
          dialog(window, nullptr, NewerImage(dataLines), QuickFinalWait()) {
        EXPECT_TRUE(rig.CableConnect());
        // Set after connecting and before Offer is handed the controller.
        rig.controller->HardwareVariant = 1;
        rig.controller->FlashType = 1;
        window.controller = rig.controller;
    }
    void Offer() {
        // Offer() decides whether there is something to offer, and Present() puts the dialog on
        // the screen. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(dialog.Offer(*rig.controller));
        dialog.Present();
    }
    void Flash() {
        Child<QPushButton>(&dialog, "btnUpdateVer")->click();
        auto* bar = Child<QProgressBar>(&dialog, "RzProgressBar1");
        // A good run ends in Finished and a failed one in Running, so the wait cannot ask for one
        // particular state. It asks that flashing has stopped and that the state has moved on from
        // Started, so the moments just after the click are not taken for the end. The limit is
        // raised above the helper's default because a whole run has to fit in.
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Sampled at each check of the condition, because the final bar cannot tell
                // whether it moved in steps. Neither 0 nor the maximum counts: with a maximum of
                // 50, values 1 to 49 do.
                const int v = bar->value();
                if (v > 0 && v < bar->maximum())
                    progressShown = true;
                return !dialog.Rules().Flashing() &&
                       dialog.Rules().State() != TUpdateState::Started;
            },
            60000));
    }

    // The order of these members matters. The dialog is built with a reference to the window and
    // uses the rig's controller, so it comes last: it is then destroyed first, while both still
    // exist, even in the middle of a run.
    TFlashRig rig;
    TRecordingWindow window;
    TNotingDialog dialog;
    bool progressShown = false;
};

}  // namespace

TEST(UpdateForm, OfferShowsBothVersionsAndLocksTheWindowAndDeclineKeepsTheSession) {
    TDialogSession s(8);
    s.Offer();
    EXPECT_TRUE(s.dialog.isVisible());
    EXPECT_TRUE(s.window.visible);
    // Compared as a whole, so an extra colour, a label shown too early or a changed caption fails
    // here too.
    EXPECT_EQ(Screen(&s.dialog),
              QStringLiteral("Label2 \"Текущая версия прошивки панели:\"\n"
                             "lbOldName \"REV 07.600.082\"\n"
                             "Label1 \"Доступна следующая версия для перепрошивки:\"\n"
                             "lbNewName \"REV 07.600.090\"\n"
                             "lbError \"\" clBlack\n"
                             "lbNote \"\" hidden\n"
                             "lbTimeAfterHead \"Времени прошло:\" hidden\n"
                             "lbTimeAfter \"\" hidden\n"
                             "lbTimeLostHead \"Времени осталось:\" hidden\n"
                             "lbTimeLost \"\" hidden\n"
                             "RzProgressBar1 0/100\n"
                             "btnUpdateVer \"Перепрошить панель\"\n"
                             "btnExit \"Выйти без перепрошивки\"\n"));
    EXPECT_EQ(s.dialog.windowTitle(), QStringLiteral("Перепрошивка панели"));
    EXPECT_EQ(s.window.notes, QStringList{QStringLiteral("lock 1")});
    EXPECT_FALSE(s.dialog.isModal());
    EXPECT_TRUE(s.dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // Without the close button the only ways out by mouse are the dialog's own buttons.
    EXPECT_FALSE(s.dialog.windowFlags() & Qt::WindowCloseButtonHint);

    // Neither the window manager's close nor Escape leaves it.
    s.dialog.close();
    // QDialog turns the Escape key into reject(), so this covers the key without sending one.
    s.dialog.reject();
    EXPECT_TRUE(s.dialog.isVisible());

    // Drops the note of the lock, so that the next list holds just what leaving the dialog did.
    s.window.notes.clear();
    Child<QPushButton>(&s.dialog, "btnExit")->click();
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_FALSE(s.window.visible);
    EXPECT_EQ(s.window.notes, QStringList{QStringLiteral("lock 0")}) << "no disconnect";
    EXPECT_EQ(s.dialog.Rules().State(), TUpdateState::Idle);
    // The log is read from the last connect onwards, so traffic from the connection itself does
    // not count.
    EXPECT_TRUE(s.rig.LinesAfterLast("CABLE CONNECT").empty()) << "nothing sent to the unit";
}

TEST(UpdateForm, ARunShowsProgressStagesAndTimesThenSuccessAndExitReconnects) {
    TDialogSession s(20);
    s.Offer();
    // The lock noted by Offer is dropped; what follows is from the run alone.
    s.window.notes.clear();
    s.Flash();
    EXPECT_EQ(s.dialog.Rules().State(), TUpdateState::Finished);
    EXPECT_TRUE(s.progressShown);
    // Five texts for the whole run, in order. The exact comparison works because repeated and
    // empty texts are not recorded.
    EXPECT_EQ(
        s.dialog.messages,
        (std::vector<std::string>{BootText::StageEnter, BootText::StageErase, BootText::StageLoad,
                                  BootText::StageEnd, TUpdateDialog::SuccessText}));
    const QString screen = Screen(&s.dialog);
    EXPECT_TRUE(
        screen.contains(QStringLiteral("lbOldName \"REV 07.600.090\"\n"
                                       "Label1 \"Доступна следующая версия для "
                                       "перепрошивки:\" hidden\n"
                                       "lbNewName \"REV 07.600.090\" hidden\n"
                                       "lbError \"Перепрошивка успешно завершена!\" "
                                       "clGreen\n"
                                       "lbNote \"\" hidden\n"
                                       "lbTimeAfterHead \"Времени прошло:\"\n")))
        << screen.toStdString();
    // 21 is one more than the 20 data lines the session was built with.
    const QString total = QString::number(FlashThreadParts(21));
    // arg() replaces both %1 with the same number, so the bar must be exactly full.
    EXPECT_TRUE(screen.contains(QStringLiteral("RzProgressBar1 %1/%1\n"
                                               "btnUpdateVer \"Перепрошить панель\" disabled\n"
                                               "btnExit \"Завершить перепрошивку\"\n")
                                    .arg(total)))
        << screen.toStdString();
    // SecondsToText of the elapsed and remaining seconds.
    EXPECT_TRUE(Child<QLabel>(&s.dialog, "lbTimeAfter")->text().endsWith(QStringLiteral(" сек ")));
    // The time left is known exactly at the end, while the time elapsed depends on the machine,
    // which is why only its ending is checked above.
    EXPECT_EQ(Child<QLabel>(&s.dialog, "lbTimeLost")->text(),
              QString::fromStdString(SecondsToText(0)));
    // The worker is stopped before the new version reaches the status line, and nothing is
    // unlocked or disconnected until the user presses exit.
    EXPECT_EQ(s.window.notes, (QStringList{QStringLiteral("stop worker"),
                                           QStringLiteral("status REV 07.600.090")}));
    EXPECT_EQ(s.rig.sim.FlashedVersion(), std::optional<std::string>("REV 07.600.082"));

    s.window.notes.clear();
    Child<QPushButton>(&s.dialog, "btnExit")->click();
    EXPECT_FALSE(s.dialog.isVisible());
    // The order is part of the check: unlock, blank the version, and only then drop the session
    // and connect again.
    EXPECT_EQ(s.window.notes,
              (QStringList{QStringLiteral("lock 0"), QStringLiteral("status "),
                           QStringLiteral("disconnect"), QStringLiteral("connect")}));
    // Leaving does not reset the state to Idle, as declining does; the connect handler can still
    // see how the run ended.
    EXPECT_EQ(s.dialog.Rules().State(), TUpdateState::Finished)
        << "the connect handler reconnects unasked";
}

TEST(UpdateForm, AFailedRunSaysSoInRedAndExitReconnectsThroughTheDialog) {
    // Apart from the fault this is the same session as in the successful run.
    TDialogSession s(20, {"error@block:0*"});
    s.Offer();
    s.Flash();
    // A failed run stays in Running although flashing has stopped, so State() alone does not tell
    // whether a run is under way; Flashing() has to be asked too.
    EXPECT_EQ(s.dialog.Rules().State(), TUpdateState::Running);
    const QString screen = Screen(&s.dialog);
    EXPECT_TRUE(screen.contains(
        QStringLiteral("lbError \"В процессе перепрошивки возникли ошибки!\" clRed\n")))
        << screen.toStdString();
    // There is no second attempt from here: the update button stays disabled and the exit button
    // gets back its first caption.
    EXPECT_TRUE(
        screen.contains(QStringLiteral("btnUpdateVer \"Перепрошить панель\" disabled\n"
                                       "btnExit \"Выйти без перепрошивки\"\n")))
        << screen.toStdString();
    s.window.notes.clear();
    Child<QPushButton>(&s.dialog, "btnExit")->click();
    // The same four calls as after a success, but here the status is blanked before the window is
    // unlocked.
    EXPECT_EQ(s.window.notes,
              (QStringList{QStringLiteral("status "), QStringLiteral("lock 0"),
                           QStringLiteral("disconnect"), QStringLiteral("connect")}));
    EXPECT_EQ(s.dialog.Rules().State(), TUpdateState::Running)
        << "the connect handler shows the connection dialog";
}

TEST(UpdateForm, CancelDuringARunStopsItSaysWhatTheUnitHoldsAndTheDialogCanBeDestroyedAtOnce) {
    // Held by a pointer so that the test can destroy the session at a moment of its choosing.
    auto s = std::make_unique<TDialogSession>(400);
    s->Offer();
    Child<QPushButton>(&s->dialog, "btnUpdateVer")->click();
    // Looks through the recorded texts and not at the label, which may have moved on between two
    // checks. Once loading has been announced, the cancel lands after the erase stage.
    ASSERT_TRUE(WaitUntil([&] {
        return std::find(s->dialog.messages.begin(), s->dialog.messages.end(),
                         BootText::StageLoad) != s->dialog.messages.end();
    }));
    // One button serves both purposes: during a run it cancels, otherwise it leaves. Its caption
    // is what tells the user which.
    auto* exit = Child<QPushButton>(&s->dialog, "btnExit");
    EXPECT_EQ(exit->text(), QStringLiteral("Прервать"));
    exit->click();
    // Checked straight after the click, with no waiting: the click returns only when the run has
    // stopped.
    EXPECT_FALSE(s->dialog.Rules().Flashing());
    // No value means the unit holds no complete firmware, the case the note on the dialog has to
    // explain.
    EXPECT_FALSE(s->rig.sim.FlashedVersion().has_value());
    EXPECT_TRUE(s->dialog.isVisible()) << "it stays to say what the unit holds";
    const QString screen = Screen(&s->dialog);
    EXPECT_TRUE(
        screen.contains(QStringLiteral("lbError \"Перепрошивка прервана!\" clRed\n"
                                       "lbNote \"Прошивка панели неполна: ")))
        << screen.toStdString();
    EXPECT_EQ(exit->text(), QStringLiteral("Выйти без перепрошивки"));
    // Started again and destroyed while it runs: the thread is stopped and
    // waited for, with its window calls served.
    s->dialog.Present();
    Child<QPushButton>(&s->dialog, "btnUpdateVer")->click();
    ASSERT_TRUE(WaitUntil([&] { return s->dialog.Rules().State() == TUpdateState::Running; }));
    // Destroys the dialog before the window and the rig, in reverse order of their declaration.
    s.reset();
}

// ---------------------------------------------------------------------------
// The firmware file dialog

namespace {

class FileDialog : public ::testing::Test {
  protected:
    // `size` pseudo-random bytes as 16-byte Intel HEX records, by srec_cat.
    QString SrecCat(std::size_t size, const char* name = "image.hex") {
        // `bytes` holds the content of the latest call only, and Pair() reads from it, so expected
        // cells must be compared before the next file is made.
        bytes.resize(size);
        // A fixed seed, started afresh on each call: every run of the tests sees the same bytes,
        // and a short file is the beginning of a longer one.
        std::mt19937 random(7);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        const std::string bin = dir.filePath(QStringLiteral("image.bin")).toStdString();
        const QString hex = dir.filePath(QString::fromLatin1(name));
        // The stream is a temporary, closed at the end of this statement, so the data is on disk
        // before srec_cat is started.
        std::ofstream(bin, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(size));
        // The quotes keep a path with spaces in one piece for the shell. Records of 16 bytes match
        // the 16 pair columns of the grid.
        const std::string command = std::string(SREC_CAT_PATH) + " '" + bin + "' -binary -o '" +
                                    hex.toStdString() + "' -intel -Output_Block_Size=16";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return hex;
    }
    QStringList ReadLines(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The empty piece after the last newline is skipped, so index n of the list is line n + 1
        // of the file, the number the messages name.
        return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void WriteLines(const QString& path, const QStringList& lines) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // join() puts no newline after the last line, so it is added here.
        f.write(lines.join('\n').toLatin1() + '\n');
    }
    // Browses to `path` through the scripted open dialog.
    void Browse(const QString& path) {
        // Queued before the click, because the open dialog is answered while the click is being
        // handled.
        dialogs.paths.push_back(path);
        Child<QPushButton>(&form, "RzBitBtn1")->click();
    }
    QString Pair(std::size_t at) const {
        // Two digits, padded with a zero and in capitals as in the grid: byte 10 gives 0A.
        return QStringLiteral("%1").arg(bytes[at], 2, 16, QLatin1Char('0')).toUpper();
    }

    QTemporaryDir dir;
    std::vector<unsigned char> bytes;
    TScriptedDialogs dialogs;
    TformUpdateInsertion form{dialogs};
    // Looked up once the form above has been built. The form takes `dialogs` by reference, so that
    // member has to stay declared before it.
    QTableWidget* grid = form.findChild<QTableWidget*>(QStringLiteral("sgHex"));
};

}  // namespace

TEST_F(FileDialog, AtStartTheGridHasItsTitlesAndEightEmptyRows) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Обновление версии прошивки"));
    EXPECT_EQ(grid->columnCount(), 16);
    // GridRowCount includes the title row: 1 + 8.
    EXPECT_EQ(GridRowCount(grid), 9);
    QStringList titles;
    // Seventeen cells for sixteen columns: cell 0 is the key, whose title is empty, hence the
    // leading comma in the expected text.
    for (int c = 0; c <= 16; ++c)
        titles << GridCell(grid, 0, c);
    EXPECT_EQ(titles.join(','), QStringLiteral(",00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F"));
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(FileDialog, BrowsingShowsTheFileSrecCatWroteAndOkHandsItsRowsOn) {
    const QString hex = SrecCat(200);
    form.SetStartFolder(dir.path());
    Browse(hex);
    EXPECT_EQ(dialogs.Take(), QStringList{QStringLiteral("open Открыть")});
    EXPECT_EQ(dialogs.lastFolder, dir.path());
    EXPECT_EQ(Child<QLineEdit>(&form, "etPath")->text(), hex);
    // 200 bytes: twelve full rows and one of eight pairs, keyed 0000 to 000C.
    EXPECT_EQ(GridRowCount(grid), 14);
    EXPECT_EQ(GridCell(grid, 1, 0), QStringLiteral("0000"));
    EXPECT_EQ(GridCell(grid, 1, 1), Pair(0));
    EXPECT_EQ(GridCell(grid, 1, 16), Pair(15));
    EXPECT_EQ(GridCell(grid, 13, 0), QStringLiteral("000C"));
    // Twelve full rows take bytes 0 to 191, so byte 199 is the eighth of the last row and stands
    // in column 8. The key 000C is its address 00C0 divided by 16.
    EXPECT_EQ(GridCell(grid, 13, 8), Pair(199));
    EXPECT_EQ(GridCell(grid, 13, 9), QString());
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("lbFault"))->isHidden());

    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.Take().isEmpty());
    const auto rows = form.GridRows();
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[12].Key, "000C");
    // The short row is filled up with empty strings to 16. Pairs count from 0 while the grid's
    // pair columns count from 1, so Pairs[7] is column 8.
    EXPECT_EQ(rows[12].Pairs.size(), 16u);
    EXPECT_EQ(rows[12].Pairs[7], Pair(199).toStdString());
    EXPECT_EQ(rows[12].Pairs[8], "");
}

TEST_F(FileDialog, ADamagedChecksumAMissingEndOrDataNotFromZeroAreRefusedNamingTheLine) {
    const QString good = SrecCat(200);
    QStringList lines = ReadLines(good);
    QString& record = lines[4];
    // After the colon come length, address and type, so the data begins at character 9 and
    // character 12 is the low digit of the second data byte. A 0 becomes 1 and any other digit
    // becomes 0, so the digit always changes and the old checksum no longer fits.
    record[12] = record[12] == '0' ? '1' : '0';
    const QString damaged = dir.filePath(QStringLiteral("damaged.hex"));
    WriteLines(damaged, lines);
    Browse(damaged);
    dialogs.Take();
    auto* fault = form.findChild<QLabel*>(QStringLiteral("lbFault"));
    EXPECT_FALSE(fault->isHidden());
    EXPECT_EQ(fault->text(), QStringLiteral("Строка 5: неверная контрольная сумма записи."));

    // Set by hand, so that a result still Rejected afterwards shows that accept() did not go
    // through.
    form.setResult(QDialog::Rejected);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected) << "OK refused";
    EXPECT_EQ(
        dialogs.Take(),
        QStringList{QStringLiteral("error Обновление версии прошивки: Файл прошивки %1 не может "
                                   "быть записан в панель.\nСтрока 5: неверная контрольная сумма "
                                   "записи.")
                        .arg(damaged)});

    // A path typed by hand is read when OK is pressed.
    lines = ReadLines(good);
    // The last line is the end-of-file record.
    lines.removeLast();
    const QString cut = dir.filePath(QStringLiteral("cut.hex"));
    WriteLines(cut, lines);
    Child<QLineEdit>(&form, "etPath")->setText(cut);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    const QStringList notes = dialogs.Take();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].endsWith(
        QStringLiteral("Файл кончается на строке %1, без записи конца файла.").arg(lines.size())))
        << notes[0].toStdString();

    // Data from 0x100 would have the unit erased for nothing at address 0.
    lines = ReadLines(good);
    // Type 00 is a data record. Colon, length, address, type and checksum take 11 characters, so a
    // longer line carries at least one data byte.
    for (QString& l : lines)
        if (l.mid(7, 2) == QLatin1String("00") && l.size() > 11) {
            // Shift each data record's address by 0x100 and mend its checksum.
            bool ok = false;
            const int address = l.mid(3, 4).toInt(&ok, 16) + 0x100;
            l.replace(3, 4, QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper());
            // The checksum makes all bytes of a record add up to 0 modulo 256. The loop stops
            // short of the last two digits, the old checksum. A sum of 1F3 leaves F3 and gives 0D;
            // the outer mask turns 100 into 00 when the low byte of the sum is 0.
            int sum = 0;
            for (int i = 1; i + 2 < l.size(); i += 2)
                sum += l.mid(i, 2).toInt(&ok, 16);
            l.replace(l.size() - 2, 2,
                      QStringLiteral("%1")
                          .arg((0x100 - (sum & 0xFF)) & 0xFF, 2, 16, QLatin1Char('0'))
                          .toUpper());
        }
    const QString shifted = dir.filePath(QStringLiteral("shifted.hex"));
    WriteLines(shifted, lines);
    Browse(shifted);
    EXPECT_EQ(GridCell(grid, 1, 1), QString()) << "no rows of a refused file";
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.Take().last().endsWith(
        QStringLiteral("Строка 2: данные начинаются с адреса 0100, а не с 0000.")));

    // The good file again: accepted.
    Child<QLineEdit>(&form, "etPath")->setText(good);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(fault->isHidden());
}

TEST_F(FileDialog, AFilePastFFFFGoesOnWithKeysFrom1000AndOnePast1FFFFIsRefused) {
    Browse(SrecCat(0x10000 + 40));
    // Rows 0000 to 0FFF, then 1000 to 1002 (the extended address record
    // takes no row of its own).
    EXPECT_EQ(GridRowCount(grid), 1 + 0x1000 + 3);
    EXPECT_EQ(GridCell(grid, 0x1000, 0), QStringLiteral("0FFF"));
    EXPECT_EQ(GridCell(grid, 0x1001, 0), QStringLiteral("1000"));
    EXPECT_EQ(GridCell(grid, 0x1001, 1), Pair(0x10000));
    EXPECT_EQ(GridCell(grid, 0x1003, 0), QStringLiteral("1002"));
    // Byte 39 past the boundary is the eighth of the third row there: 39 - 32 = 7, column 8.
    EXPECT_EQ(GridCell(grid, 0x1003, 8), Pair(0x10000 + 39));
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // 0x20010 bytes reach 16 bytes beyond address 1FFFF, one record too many.
    Browse(SrecCat(0x20010, "big.hex"));
    // Needed here, since the accepted file above left the result at Accepted.
    form.setResult(QDialog::Rejected);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.Take().last().endsWith(QStringLiteral("прошивка выходит за адрес 1FFFF.")));
}

TEST_F(FileDialog, CancelledBrowsingLeavesPathAndGridAsTheyWere) {
    const QString hex = SrecCat(32);
    Browse(hex);
    Browse(QString());  // the open dialog cancelled
    EXPECT_EQ(Child<QLineEdit>(&form, "etPath")->text(), hex);
    // 32 bytes make two rows, so the second one still being there shows the grid was not emptied.
    EXPECT_EQ(GridCell(grid, 2, 0), QStringLiteral("0001"));
}

// Pictures for people, not asserts: run with --gtest_also_run_disabled_tests
// and T3_SHOTS_DIR set.
TEST(Pictures, DISABLED_UpdateDialogs) {
    const QString dir = qEnvironmentVariable("T3_SHOTS_DIR", QDir::tempPath());
    {
        TDialogSession s(400);
        s.Offer();
        Child<QPushButton>(&s.dialog, "btnUpdateVer")->click();
        auto* bar = Child<QProgressBar>(&s.dialog, "RzProgressBar1");
        // The picture is taken in mid-run, with the bar partly filled. The session is then
        // destroyed at the end of the block while the flashing goes on.
        ASSERT_TRUE(WaitUntil([&] { return bar->value() >= 40; }, 60000));
        EXPECT_TRUE(s.dialog.grab().save(dir + QStringLiteral("/update-dialog.png")));
    }
    {
        TScriptedDialogs dialogs;
        TformUpdateInsertion form(dialogs);
        std::ofstream out((QDir::tempPath() + QStringLiteral("/t3-preview.hex")).toStdString());
        // Keeps only the HEX records; the name line at the start of the image does not begin with
        // a colon.
        for (const auto& l : ImagePrefix(40))
            if (l[0] == ':')
                out << l << "\r\n";
        // The end-of-file record, without which the form refuses the file.
        out << ":00000001FF\r\n";
        // Closed before the form reads it, or the last lines might still be in the buffer.
        out.close();
        dialogs.paths.push_back(QDir::tempPath() + QStringLiteral("/t3-preview.hex"));
        form.show();
        form.findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/update-file-dialog.png")));
    }
}
