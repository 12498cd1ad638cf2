// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real window with its seven pages against the stand-in unit, over the
// cable and through the GSM modem: write all and read all with every
// parameter label blue and every name the sequences use found on its page,
// a parameter the unit does not answer turning red, the GPS page's tree
// entry by build, what is typed reaching the unit and the files as shown,
// and an operating mode the page does not have shown and written as none.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "app/SplashDialog.h"
#include "app/UnwrittenChanges.h"
#include "app/WindowOutput.h"
#include "pages/PageBase.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

namespace {

enum class TLink { Cable, Gsm };

struct TSetup {
    TLink link = TLink::Cable;
    int build = 82;
    std::vector<std::string> faults;
};

struct TPagesSession {
    explicit TPagesSession(TSetup setup, const QByteArray& currentIni = {}) : link(setup.link) {
        t3sim::Options options;
        options.modem = setup.link == TLink::Gsm;
        options.dialDelayMs = 200;
        options.latencyMs = 5;
        options.build = setup.build;
        options.history = 64;
        options.faults = setup.faults;
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        if (!sim->Start(&error))
            ADD_FAILURE() << error;
        const TAppPaths paths = TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath());
        if (!currentIni.isEmpty()) {
            TAppPaths::MakePrivateDir(paths.ConfigDir());
            QFile f(paths.CurrentIni());
            if (f.open(QIODevice::WriteOnly))
                f.write(currentIni);
        }
        window = std::make_unique<TformMain>(paths, dialogs);
        window->show();
    }

    bool Connect() {
        window->PresetConnection(QString::fromStdString(sim->DevicePath()),
                                 link == TLink::Gsm ? QStringLiteral("+79001234567") : QString(),
                                 true, true);
        window->Connect();
        return window->Connected();
    }

    // Runs a window command and waits for its completion message.
    bool RunAndWait(void (TformMain::*command)(), const QString& message, int timeoutMs = 120000) {
        dialogs.notes.clear();
        (window.get()->*command)();
        const bool done = WaitUntil([&] { return dialogs.notes.contains(message); }, timeoutMs);
        WaitUntil([&] { return !window->Queue().HasPending(); });
        return done;
    }

    TformIncl* Page(const char* name) const { return window->Page(QString::fromLatin1(name)); }
    template <class T = QWidget>
    T* C(const char* page, const char* control) const {
        T* c = Page(page)->findChild<T*>(QString::fromLatin1(control));
        if (!c)
            ADD_FAILURE() << "no control " << control;
        return c;
    }

    // The toolbar's button of an action, clicked as the user clicks it: it
    // takes no focus, so an editor open on a page stays open.
    void ClickToolbar(const char* action) {
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        QWidget* button =
            bar->widgetForAction(window->findChild<QAction*>(QString::fromLatin1(action)));
        ASSERT_NE(button, nullptr) << action;
        ASSERT_TRUE(button->isEnabled()) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A page command clicked on the toolbar, waited for to its end.
    bool ClickAndWait(const char* action) {
        ClickToolbar(action);
        const bool done =
            WaitUntil([&] { return window->Worker()->Command.load() == cmdIdle; }, 60000);
        window->DrainNow();
        return done;
    }
    // The lines the unit got that begin with `prefix`.
    QStringList Sent(const std::string& prefix) const {
        QStringList out;
        for (const std::string& line : sim->Lines())
            if (line.rfind(prefix, 0) == 0)
                out << QString::fromStdString(line);
        return out;
    }
    QColor FontColour(const char* page, const char* label) const {
        QLabel* l = C<QLabel>(page, label);
        return l && l->testAttribute(Qt::WA_SetPalette) ? l->palette().color(QPalette::WindowText)
                                                        : QColor();
    }

    // Every label on the pages by colour: "formX.lbY".
    QStringList Labels(const QColor& colour) const {
        QStringList out;
        for (TformIncl* page : window->Pages())
            for (QLabel* l : page->findChildren<QLabel*>())
                if (l->testAttribute(Qt::WA_SetPalette) &&
                    l->palette().color(QPalette::WindowText) == colour)
                    out << page->objectName() + QLatin1Char('.') + l->objectName();
        return out;
    }

    TLink link;
    std::unique_ptr<t3sim::Simulator> sim;
    TScriptedDialogs dialogs;
    std::unique_ptr<TformMain> window;
};

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QString ReadDone = QStringLiteral("message T3config: Чтение настроек завершено");
const QString WriteDone = QStringLiteral("message T3config: Запись настроек завершена");

class WindowPages : public ::testing::TestWithParam<TLink> {};

}  // namespace

TEST_P(WindowPages, WriteAllAndReadAllMarkEveryParameterBlueAndFindEveryName) {
    TPagesSession s({GetParam(), 82, {}});
    ASSERT_TRUE(s.Connect());
    // The pages' defaults, then a value of our own, go to the unit.
    for (TformIncl* page : s.window->Pages())
        page->LoadDefaults();
    s.window->Page(QStringLiteral("formCommon"))
        ->findChild<QLineEdit*>(QStringLiteral("etObjNum"))
        ->setText(QStringLiteral("77"));
    ASSERT_TRUE(s.RunAndWait(&TformMain::WriteAll, WriteDone));
    ASSERT_TRUE(s.window->Connected());
    EXPECT_EQ(s.Labels(QColor(255, 0, 0)), QStringList{});
    EXPECT_EQ(s.sim->Param("object").value_or(""), "0077");

    ASSERT_TRUE(s.RunAndWait(&TformMain::ReadAll, ReadDone));
    ASSERT_TRUE(s.window->Connected());
    EXPECT_EQ(s.Labels(QColor(255, 0, 0)), QStringList{});
    const QStringList blue = s.Labels(QColor(0, 0, 255));
    for (const char* label : {"formCommon.lbetObjNum", "formGPRS.lbcb", "formEvents.lbSrab",
                              "formEvents.lbp1", "formPhones.lbPhones"})
        EXPECT_TRUE(blue.contains(QString::fromLatin1(label))) << label;
    EXPECT_EQ(s.window->Page(QStringLiteral("formCommon"))
                  ->findChild<QLineEdit*>(QStringLiteral("etObjNum"))
                  ->text(),
              QStringLiteral("77"));

    // Every control the sequences posted to and every one they read exists.
    EXPECT_EQ(s.window->Applier().Skipped(), 0);
    EXPECT_EQ(s.window->Applier().Failed(), 0);
    const std::set<std::string> missing = s.window->Controller()->Values().Missing();
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

INSTANTIATE_TEST_SUITE_P(Links, WindowPages, ::testing::Values(TLink::Cable, TLink::Gsm),
                         [](const ::testing::TestParamInfo<TLink>& p) {
                             return p.param == TLink::Cable ? "Cable" : "Gsm";
                         });

TEST(WindowPagesFaults, AParameterTheUnitDoesNotAnswerTurnsRedAndTheRestGoesOn) {
    TPagesSession s({TLink::Cable, 82, {"silence@cmd:latit*"}});
    ASSERT_TRUE(s.Connect());
    TformIncl* common = s.window->Page(QStringLiteral("formCommon"));
    s.window->SelectPage(common);
    s.window->ReadPage();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return s.window->Worker()->Command.load() == 0 && !s.window->Queue().HasPending() &&
                   !s.Labels(QColor(255, 0, 0)).isEmpty();
        },
        60000));
    ASSERT_TRUE(WaitUntil([&] { return s.window->Worker()->Command.load() == 0; }, 60000));
    s.window->DrainNow();
    EXPECT_EQ(s.Labels(QColor(255, 0, 0)), QStringList{QStringLiteral("formCommon.lbetLat")});
    EXPECT_TRUE(s.Labels(QColor(0, 0, 255)).contains(QStringLiteral("formCommon.lbetLon")));
    EXPECT_TRUE(s.window->Connected());
}

TEST(WindowPagesGps, TheGpsEntryComesForNewerUnitsAndGoesForAnOlderOne) {
    auto entries = [](TformMain& w) {
        QStringList out;
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tv1"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    };
    const QString gps = QStringLiteral("GPS фиксация");
    TPagesSession s({TLink::Cable, 41, {}}, "[GPSfix]\nSL_AlEh=1\n");
    EXPECT_FALSE(entries(*s.window).contains(gps));
    ASSERT_TRUE(s.Connect());
    ASSERT_TRUE(WaitUntil([&] { return entries(*s.window).contains(gps); }));
    s.window->Disconnect();

    // The same settings, an older unit: the entry goes away.
    t3sim::Options options;
    options.build = 40;
    options.latencyMs = 5;
    t3sim::Simulator older(options);
    ASSERT_TRUE(older.Start());
    s.window->PresetConnection(QString::fromStdString(older.DevicePath()), QString(), true, true);
    s.window->Connect();
    ASSERT_TRUE(s.window->Connected()) << s.window->Splash().StatusText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !entries(*s.window).contains(gps); }));
    EXPECT_NE(s.window->CurrentPage(), s.window->Page(QStringLiteral("formGPS")));
}

// What the user types is what the unit gets and the files keep, even with
// the editor still open when a toolbar button (which takes no focus), a
// shortcut or closing the window takes the pages' values; a write of it
// clears the page's mark of unwritten values.
TEST(WindowPagesTyping, ANumberTypedIntoThePhonesGridReachesTheUnitTheFileAndCurrentIni) {
    TPagesSession s({TLink::Cable, 82, {}});
    ASSERT_TRUE(s.Connect());
    s.window->SelectPage(s.Page("formPhones"));
    auto* grid = s.C<QTableWidget>("formPhones", "SG1");
    auto* enable = s.C<QCheckBox>("formPhones", "cbPhones");
    // Every number empty and the switch ticked: an empty grid would untick it.
    enable->setFocus();
    QTest::keyClick(enable, Qt::Key_Space);
    ASSERT_TRUE(enable->isChecked());
    auto type = [&](int row, const QString& text) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 0)));
        ASSERT_NE(editor, nullptr) << "no cell editor open on row " << row;
        QTest::keyClicks(editor, text);
    };

    type(0, QStringLiteral("89001234567"));
    ASSERT_TRUE(s.ClickAndWait("tbtnWrite"));
    EXPECT_EQ(s.sim->Param("ing0").value_or("?"), "89001234567");
    EXPECT_EQ(s.sim->Param("enaing").value_or("?"), "00");
    EXPECT_TRUE(enable->isChecked());
    EXPECT_EQ(s.FontColour("formPhones", "lbPhones"), Blue);
    EXPECT_EQ(GridCell(grid, 1, 1), QStringLiteral("89001234567"));
    // The unit holds the number typed: the page is not left marked unwritten.
    EXPECT_TRUE(WaitUntil([&] { return !s.window->Unwritten().Changed(s.Page("formPhones")); }));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unit.ini"));
    type(1, QStringLiteral("112"));
    s.dialogs.paths.push_back(file);
    s.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
    QTest::keySequence(s.window.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(file).isFile(); }));
    EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("EnPhones"), QStringLiteral("EnPhone2"), {}),
              QStringLiteral("112"));

    type(2, QStringLiteral("0911"));
    const QString currentIni = s.window->Paths().CurrentIni();
    s.window->close();
    EXPECT_EQ(
        TIniFile(currentIni).ReadString(QStringLiteral("EnPhones"), QStringLiteral("EnPhone3"), {}),
        QStringLiteral("0911"));
}

TEST(WindowPagesTyping, AnOnlineTimeTypedIntoItsMaskedFieldReachesTheUnit) {
    TPagesSession s({TLink::Cable, 82, {}});
    // Mode 5 asleep with fixing: the on-line time is in use.
    ASSERT_TRUE(s.sim->SetParam("flagact", "0004"));
    ASSERT_TRUE(s.sim->SetParam("dontsleep", "0F"));
    ASSERT_TRUE(s.Connect());
    s.window->SelectPage(s.Page("formEvents"));
    auto* field = s.C<QLineEdit>("formEvents", "meGPRSTime");
    ASSERT_TRUE(WaitUntil([&] { return field->isEnabled(); }));
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("0120"));
    ASSERT_EQ(field->displayText(), QStringLiteral("0120"));
    ASSERT_TRUE(s.ClickAndWait("tbtnWrite"));
    EXPECT_EQ(s.sim->Param("activegsm").value_or("?"), "1C20") << "120 minutes in seconds";
    EXPECT_EQ(s.FontColour("formEvents", "lbGPRSTime"), Blue);
    EXPECT_TRUE(WaitUntil([&] { return !s.window->Unwritten().Changed(s.Page("formEvents")); }));
}

// An operating mode the page does not have, from the unit (a mode byte
// above 04) or from a settings file (every RadioButtonN=0), shows no mode,
// and the write that follows leaves the unit's mode alone: no "flagact"
// goes out and its label turns red.
enum class TModeSource { Unit, File };

class WindowPagesNoMode : public ::testing::TestWithParam<TModeSource> {};

TEST_P(WindowPagesNoMode, ShowsNoModeAndWritesNone) {
    TPagesSession s({TLink::Cable, 82, {}});
    if (GetParam() == TModeSource::Unit)
        s.sim->WithUnit([](t3sim::Unit& unit) { ASSERT_TRUE(unit.ForceParam("flagact", "0005")); });
    ASSERT_TRUE(s.Connect());
    s.window->SelectPage(s.Page("formEvents"));
    auto checkedModes = [&] {
        QStringList out;
        for (const char* name :
             {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "RadioButton5"})
            if (s.C<QRadioButton>("formEvents", name)->isChecked())
                out << QString::fromLatin1(name);
        return out;
    };
    if (GetParam() == TModeSource::Unit) {
        ASSERT_TRUE(s.ClickAndWait("tbtnRead"));
        EXPECT_EQ(s.FontColour("formEvents", "lbSrab2"), Blue) << "the unit answered";
    } else {
        // The mode the unit reported at connection.
        ASSERT_TRUE(WaitUntil(
            [&] { return checkedModes() == QStringList{QStringLiteral("RadioButton1")}; }));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nomode.ini"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[formEvents]\nRadioButton1=0\nRadioButton2=0\nRadioButton3=0\n"
            "RadioButton4=0\nRadioButton5=0\n");
        f.close();
        s.dialogs.paths.push_back(file);
        s.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
        QTest::keySequence(s.window.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
        ASSERT_TRUE(WaitUntil([&] { return s.dialogs.paths.empty(); }));
    }
    EXPECT_EQ(checkedModes(), QStringList{});

    const std::string stored = s.sim->Param("flagact").value_or("?");
    ASSERT_TRUE(s.ClickAndWait("tbtnWrite"));
    ASSERT_FALSE(s.Sent("+gprssms").isEmpty()) << "the page was written to its end";
    for (const QString& line : s.Sent("+flagact"))
        EXPECT_EQ(line, QStringLiteral("+flagact"))
            << "only the read at connection and the page read";
    EXPECT_EQ(s.sim->Param("flagact").value_or("?"), stored);
    EXPECT_EQ(s.FontColour("formEvents", "lbSrab2"), Red);
    EXPECT_EQ(s.FontColour("formEvents", "lbSrab"), Blue);
}

INSTANTIATE_TEST_SUITE_P(Sources, WindowPagesNoMode,
                         ::testing::Values(TModeSource::Unit, TModeSource::File),
                         [](const ::testing::TestParamInfo<TModeSource>& p) {
                             return p.param == TModeSource::Unit ? "FromTheUnit" : "FromAFile";
                         });
