// The real window with its seven pages against the stand-in unit, over the
// cable and through the GSM modem: write all and read all with every
// parameter label blue and every name the sequences use found on its page,
// a parameter the unit does not answer turning red, and the GPS page's tree
// entry by build.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "app/OutputApplier.h"
#include "app/SplashDialog.h"
#include "pages/PageBase.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"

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
