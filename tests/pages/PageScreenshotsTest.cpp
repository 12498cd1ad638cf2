// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real window connected to the built-in simulated unit: after "read
// all" every parameter label of the Common, GPRS and phones pages is blue
// and the flags show the unit's colours. At 1024 x 700, with every optional
// field of the pages switched on, each page fits the window without a
// horizontal scroll bar (the GPS page with the summary of a file chosen
// for loading). Each page is rendered as it looks then; with
// T3_SCREENSHOT_DIR set the pictures are kept there as page-<name>.png.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>

#include "PagesTestKit.h"
#include "app/MainWindow.h"
#include "pages/PageBase.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "tests/support/QtTestKit.h"

namespace {

const char* const Simulator = "Симулятор Tarvik-3";

// A program folder of its own: the deployment's defaults and a current.ini
// that offers the GPS page and the points-interval field.
struct TProgramFolder {
    TProgramFolder() {
        QFile::copy(QStringLiteral(T3_SOURCE_DIR "/resources/defaults.ini"),
                    files.Path(QStringLiteral("defaults.ini")));
        const QString almanac = QDir::homePath() + QStringLiteral("/almanac.txt");
        files.Write(
            "[GPSfix]\nSL_AlEh=1\n[formCommon]\nPointsInterval=1\n[FormHistory]\n"
            "showNSPoint=1\nshowReadPoint=1\n[formGPS]\netSave=" +
                almanac.toLocal8Bit() + "\netLoad=" + almanac.toLocal8Bit() + "\n",
            QStringLiteral("current.ini"));
    }
    TTempFiles files;
};

// The labels of the parameters shown (the numbers grid's caption is none).
QStringList LabelsNotBlue(TformIncl* page) {
    QStringList out;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (!name.startsWith(QLatin1String("lb")) || name == QLatin1String("lbSG1") ||
            label->isHidden())
            continue;
        if (label->palette().color(QPalette::WindowText) != QColor(Qt::blue))
            out << label->objectName();
    }
    return out;
}

template <class T>
T* Child(TformMain& window, const char* page, const char* name) {
    return window.Page(QString::fromLatin1(page))->findChild<T*>(QString::fromLatin1(name));
}

// Runs the window's command for one page and waits until the unit has
// answered and the window has shown it.
void OnPage(TformMain& window, const char* page, void (TformMain::*command)()) {
    window.SelectPage(window.Page(QString::fromLatin1(page)));
    (window.*command)();
    ASSERT_TRUE(WaitUntil(
        [&] { return window.Worker()->Command.load() == 0 && !window.Queue().HasPending(); },
        30000));
}

}  // namespace

TEST(PageScreenshots, ReadAllFromTheSimulatedUnitMarksEveryParameter) {
    TProgramFolder folder;
    TScriptedDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(folder.files.dir.path()), dialogs);
    window.resize(1024, 700);
    window.show();
    window.PresetConnection(QString::fromUtf8(Simulator), QString(), true, true);
    window.Connect();
    ASSERT_TRUE(window.Connected()) << dialogs.notes.join(QLatin1Char('\n')).toStdString();

    // Values of our own go to the unit first, so the pictures show them.
    for (const char* page : {"formCommon", "formGPRS", "formPhones"})
        window.Page(QString::fromLatin1(page))->LoadDefaults();
    Child<QLineEdit>(window, "formCommon", "etObjNum")->setText(QStringLiteral("0042"));
    Child<QCheckBox>(window, "formGPRS", "cbGPRS")->setChecked(true);
    Child<QLineEdit>(window, "formGPRS", "etPswdGPRS")->setText(QStringLiteral("gprs-secret"));
    Child<QLineEdit>(window, "formGPRS", "etPswd")->setText(QStringLiteral("Srv2Pass"));
    Child<QCheckBox>(window, "formPhones", "cbPhones")->setChecked(true);
    auto* numbers = Child<QTableWidget>(window, "formPhones", "SG1");
    SetGridCell(numbers, 1, 1, QStringLiteral("+79161234567"));
    SetGridCell(numbers, 2, 1, QStringLiteral("+79037654321"));
    Child<QRadioButton>(window, "formPhones", "rbDispOnTime")->setChecked(true);
    Child<QLineEdit>(window, "formPhones", "etTime")->setText(QStringLiteral("15"));
    for (const char* page : {"formCommon", "formGPRS", "formPhones"})
        OnPage(window, page, &TformMain::WritePage);

    window.ReadAll();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return dialogs.notes.contains(
                QStringLiteral("message T3config: Чтение настроек завершено"));
        },
        60000))
        << dialogs.notes.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !window.Queue().HasPending(); }));

    for (const char* name : {"formCommon", "formGPRS", "formPhones"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LabelsNotBlue(window.Page(QString::fromLatin1(name))), QStringList{});
    }
    // What was written comes back.
    EXPECT_EQ(Child<QLineEdit>(window, "formCommon", "etObjNum")->text(), QStringLiteral("42"));
    EXPECT_TRUE(Child<QCheckBox>(window, "formGPRS", "cbGPRS")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(window, "formGPRS", "etPswd")->text(), QStringLiteral("Srv2Pass"));
    EXPECT_EQ(GridCell(numbers, 2, 1), QStringLiteral("+79037654321"));
    EXPECT_EQ(Child<QLineEdit>(window, "formPhones", "etTime")->text(), QStringLiteral("15"));
    EXPECT_TRUE(Child<QLineEdit>(window, "formPhones", "etTime")->isEnabled());

    const QString flags = DumpControls(window.Page(QStringLiteral("formFlags")));
    EXPECT_TRUE(flags.contains(QStringLiteral("shs1 shape clLime"))) << flags.toStdString();
    EXPECT_TRUE(flags.contains(QStringLiteral("sh shape"))) << flags.toStdString();
    EXPECT_FALSE(flags.contains(QStringLiteral("sh shape clWhite hidden")));
    EXPECT_TRUE(window.Page(QStringLiteral("formGPS"))->ShownInTree());

    // A file saved from the simulated receiver and chosen for loading: the
    // GPS page shows what the file holds, and fits with it too.
    TformIncl* gps = window.Page(QStringLiteral("formGPS"));
    const QString almanac = folder.files.Path(QStringLiteral("receiver.txt"));
    gps->findChild<QLineEdit*>(QStringLiteral("etSave"))->setText(almanac);
    auto* save = gps->findChild<QPushButton*>(QStringLiteral("btnSaveAlEp"));
    save->click();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return QFileInfo::exists(almanac) && save->isEnabled() && !window.Queue().HasPending();
        },
        60000));
    gps->findChild<QLineEdit*>(QStringLiteral("etLoad"))->setText(almanac);
    ASSERT_TRUE(WaitUntil(
        [&] { return !gps->findChild<QLabel*>(QStringLiteral("lbAlmanacInfo"))->isHidden(); }));

    const QString keep = qEnvironmentVariable("T3_SCREENSHOT_DIR");
    const QString dir = keep.isEmpty() ? folder.files.dir.path() : keep;
    QDir().mkpath(dir);
    window.DrainNow();
    EXPECT_EQ(window.size(), QSize(1024, 700)) << "the pages do not widen the window";
    for (TformIncl* page : window.Pages()) {
        const QString name = page->objectName();
        SCOPED_TRACE(name.toStdString());
        window.SelectPage(page);
        // A record chosen, so the track shows its point.
        if (auto* list = page->findChild<QTreeWidget*>(QStringLiteral("lv1"));
            list && list->topLevelItemCount() > 12)
            list->setCurrentItem(list->topLevelItem(12));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
            << "wider than the window by "
            << scroll->widget()->minimumSizeHint().width() - scroll->viewport()->width();
        const QString path = QStringLiteral("%1/page-%2.png").arg(dir, name);
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
    window.Disconnect();
}
