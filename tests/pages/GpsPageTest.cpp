// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS page: its tree entry by firmware build and the switch in
// current.ini, the hand-over to the phones page when the entry goes, the
// file choosers, the two command buttons, and what the file to load holds
// (files made by the stand-in's receiver) with the question before an old
// almanac goes in.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "PagesTestKit.h"
#include "pages/FormGps.h"
#include "tests/support/PageTestHost.h"
#include "tests/support/QtTestKit.h"
#include "tests/support/ReceiverFile.h"

namespace {

// Exercises the GPS page from three sides: what SetupForUnit does to its tree entry, what its
// buttons do, and what it tells about the file named in etLoad. TGpsHosted puts the page into a
// page set with a host that has scripted dialogs, a session flag and a list of posted commands,
// and with a current.ini path in a temporary folder. A test prepares the ini file, the dialog
// answers or the session flag, then acts, then reads labels, dialog log and posted commands.
// ReceiverFile makes almanac files of a chosen age and health for the last two tests.
template <class T>
T* Child(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
}

struct TGpsHosted {
    TGpsHosted() {
        host.Host(pages.pages);
        gps = pages.Get<TformGPS>("formGPS");
        // Only names the file; until Switch writes it there is no current.ini at all, which is a
        // case of its own below.
        host.currentIni = files.Path(QStringLiteral("current.ini"));
    }
    void Switch(const QByteArray& iniText) { files.Write(iniText, QStringLiteral("current.ini")); }
    TPageSetFixture pages;
    TTestHost& host = pages.host;
    TformGPS* gps = nullptr;
    TTempFiles files;
};

}  // namespace

TEST(GpsPage, Controls) {
    TformGPS page;
    page.LoadDefaults();
    EXPECT_EQ(DumpControls(&page),
              QStringLiteral("Label1 label \"Имя файла для сохранения альманахов и эфемерид:\"\n"
                             "etSave edit \"\"\n"
                             "RzBitBtn1 button\n"
                             "btnSaveAlEp button\n"
                             "Label2 label \"Имя файла для загрузки альманахов и эфемерид:\"\n"
                             "etLoad edit \"\"\n"
                             "RzBitBtn2 button\n"
                             "btnLoadAlEp button\n"
                             "lbAlmanacInfo label \"\" hidden\n"
                             "lbAlmanacWarning label \"\" $000000B0 hidden\n"));
    EXPECT_EQ(Child<QPushButton>(&page, "btnSaveAlEp")->text(),
              QStringLiteral("Считать альманахи и эфемериды"));
    EXPECT_EQ(Child<QPushButton>(&page, "btnLoadAlEp")->text(),
              QStringLiteral("Загрузить альманахи и эфемериды"));
    EXPECT_FALSE(page.ShownInTree()) << "not before the first connection";
}

TEST(GpsPage, TreeEntryNeedsANewerUnitAndTheSwitch) {
    struct Case {
        int build;
        const char* ini;  // nullptr: no current.ini at all
        bool shown;
    };
    // 41 and 40 lie on either side of the build limit. The other rows keep a new enough unit and
    // vary the file: section and key match whatever their letter case, while 0, a value with more
    // than the digit 1, a wrong section and no file leave the entry out.
    const Case cases[] = {
        {41, "[GPSfix]\nSL_AlEh=1\n", true},
        {40, "[GPSfix]\nSL_AlEh=1\n", false},
        {82, "[gpsfix]\nsl_aleh=1\n", true},
        {82, "[GPSfix]\nSL_AlEh=0\n", false},
        {82, "[GPSfix]\nSL_AlEh= 1x\n", false},
        {82, "[Other]\nSL_AlEh=1\n", false},
        {82, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.build << " " << (c.ini ? c.ini : "(none)"));
        TGpsHosted set;
        if (c.ini)
            set.Switch(c.ini);
        TUnitOfBuild unit(c.build);
        set.gps->SetupForUnit(unit.controller);
        EXPECT_EQ(set.gps->ShownInTree(), c.shown);
    }
}

TEST(GpsPage, LeavingTheTreeShowsThePhonesPage) {
    TGpsHosted set;
    set.Switch("[GPSfix]\nSL_AlEh=1\n");
    auto* phones = set.pages.Get<TformIncl>("formPhones");
    QSignalSpy shown(phones, &TformIncl::ShowRequested);
    TUnitOfBuild newer(82);
    set.gps->SetupForUnit(newer.controller);
    set.gps->SetupForUnit(newer.controller);  // a second connection changes nothing
    EXPECT_TRUE(set.gps->ShownInTree());
    EXPECT_EQ(shown.count(), 0);

    // The ini switch stays on, so the build alone removes the entry, and the phones page is asked
    // to show itself.
    TUnitOfBuild older(40);
    set.gps->SetupForUnit(older.controller);
    EXPECT_FALSE(set.gps->ShownInTree());
    EXPECT_EQ(shown.count(), 1);
    set.gps->SetupForUnit(older.controller);
    EXPECT_EQ(shown.count(), 1) << "only when the entry goes away";
}

TEST(GpsPage, FileChoosersStartWhereTheLastFileWas) {
    TGpsHosted set;
    TScriptedDialogs& dialogs = set.host.dialogs;
    auto* save = Child<QLineEdit>(set.gps, "etSave");
    auto* load = Child<QLineEdit>(set.gps, "etLoad");
    const QString chosen = set.files.Path(QStringLiteral("almanac.txt"));

    // One path is one answered dialog; once it is used up, the next dialog counts as cancelled.
    dialogs.paths = {chosen};
    Child<QPushButton>(set.gps, "RzBitBtn1")->click();
    EXPECT_EQ(dialogs.Take(), QStringList{QStringLiteral("save Выбрать файл")});
    EXPECT_EQ(dialogs.lastFolder, QDir::homePath()) << "nothing chosen yet: home";
    EXPECT_EQ(save->text(), chosen);

    Child<QPushButton>(set.gps, "RzBitBtn2")->click();  // cancelled
    EXPECT_EQ(dialogs.Take(), QStringList{QStringLiteral("open Выбрать файл")});
    // The folder of the file picked for saving, though this is the open dialog: the two choosers
    // share the last folder.
    EXPECT_EQ(dialogs.lastFolder, set.files.dir.path());
    EXPECT_EQ(load->text(), QString()) << "a cancelled dialog changes nothing";
    load->setText(QStringLiteral("/keep/me.txt"));
    Child<QPushButton>(set.gps, "RzBitBtn2")->click();
    EXPECT_EQ(load->text(), QStringLiteral("/keep/me.txt"));

    // After a restart the field's own file tells where to start.
    TGpsHosted later;
    // The new set has remembered no folder yet, so only the field's text can lead to the first
    // set's folder. The dialog is cancelled here, yet its start folder is noted.
    Child<QLineEdit>(later.gps, "etLoad")->setText(chosen);
    Child<QPushButton>(later.gps, "RzBitBtn2")->click();
    EXPECT_EQ(later.host.dialogs.lastFolder, set.files.dir.path());
}

TEST(GpsPage, CommandButtonsPostOnlyDuringASession) {
    TGpsHosted set;
    Child<QPushButton>(set.gps, "btnSaveAlEp")->click();
    Child<QPushButton>(set.gps, "btnLoadAlEp")->click();
    EXPECT_TRUE(set.host.posted.empty());
    set.host.running = true;
    Child<QPushButton>(set.gps, "btnSaveAlEp")->click();
    // etLoad is empty, so there is no almanac to ask about and the command goes out at once.
    Child<QPushButton>(set.gps, "btnLoadAlEp")->click();
    EXPECT_EQ(set.host.posted, (std::vector<std::uint8_t>{cmdReadAlmanac, cmdLoadAlmanac}));
}

namespace {

// A file saved from the stand-in's receiver `daysAgo` days (and an hour) before now.
QString ReceiverFile(const TTempFiles& files, const char* name, int daysAgo,
                     const std::vector<int>& unhealthy = {}) {
    // The extra hour keeps the age clear of the day boundary when it is cut to whole days: 2 days
    // make 176400 s, which reads as 2, and 0 days make a file one hour old.
    const std::int64_t date =
        static_cast<std::int64_t>(std::time(nullptr)) - daysAgo * 86400 - 3600;
    t3sim::GpsPassThrough gps;
    gps.SetDate(date, date);
    // Each number listed takes one satellite off the 32 healthy ones: nine listed leave 23.
    for (int s : unhealthy)
        gps.SetHealth(s, 0x3F);
    const QString path = files.Path(QString::fromLatin1(name));
    // An ASSERT would not compile here, since it returns without a value.
    EXPECT_TRUE(receiverfile::SaveFrom(gps, path.toStdString()));
    return path;
}

}  // namespace

TEST(GpsPage, TheFileToLoadShowsItsAlmanacAndWhatSpeaksAgainstIt) {
    TGpsHosted set;
    auto* info = Child<QLabel>(set.gps, "lbAlmanacInfo");
    auto* warning = Child<QLabel>(set.gps, "lbAlmanacWarning");
    auto* load = Child<QLineEdit>(set.gps, "etLoad");
    EXPECT_TRUE(info->isHidden());
    EXPECT_TRUE(warning->isHidden());

    // Chosen with the open dialog: shown at once.
    set.host.dialogs.paths = {ReceiverFile(set.files, "fresh.txt", 2)};
    QTest::mouseClick(Child<QPushButton>(set.gps, "RzBitBtn2"), Qt::LeftButton);
    const QStringList lines = info->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << info->text().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Сохранён: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Альманах: неделя ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" с от начала недели), возраст 2 дн.")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Спутников: 32, исправных: 32"));
    EXPECT_EQ(lines[3], QStringLiteral("Эфемериды: 9 спутников, возраст 2 дн."));
    EXPECT_FALSE(info->isHidden());
    EXPECT_TRUE(warning->isHidden());

    // Typed: shown once the typing pauses.
    const QString old = ReceiverFile(set.files, "old.txt", 40, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    load->clear();
    load->setFocus();
    QTest::keyClicks(load, old);
    // Both reasons apply, so both lines must appear: 40 days is past the limit of 30, and 32 less
    // 9 leaves 23, under 24.
    EXPECT_TRUE(WaitUntil([&] { return !warning->isHidden(); }));
    EXPECT_EQ(warning->text(), QStringLiteral("Альманах устарел (40 дней)\n"
                                              "Исправных спутников 23, меньше 24: приёмник будет "
                                              "искать спутники дольше"));
    EXPECT_TRUE(info->text().contains(QStringLiteral("Спутников: 32, исправных: 23")));

    // An ephemeris of a few hours is told in hours (its reference lies up to 4096 s before the
    // time it was saved at).
    load->setText(ReceiverFile(set.files, "today.txt", 0));
    // With the saved time one hour back and a reference up to 4096 s earlier, the age lies between
    // 3600 and 7696 s, so one or two whole hours.
    const QRegularExpression hours(QStringLiteral("Эфемериды: 9 спутников, возраст [12] ч$"));
    // The label still tells of the former file until the pause ends, so the wait is for the new
    // text.
    EXPECT_TRUE(WaitUntil([&] { return info->text().contains(hours); }))
        << info->text().toStdString();

    const QString broken =
        set.files.Write("not an almanac\r\nat all\r\nreally\r\n", QStringLiteral("broken.txt"));
    load->setText(broken);
    EXPECT_TRUE(
        WaitUntil([&] { return warning->text().startsWith(QStringLiteral("Файл не читается")); }));
    // An unreadable file has to take the details of the file before it off the page.
    EXPECT_TRUE(info->isHidden());
    EXPECT_TRUE(warning->text().contains(QStringLiteral("строка 3")))
        << warning->text().toStdString();
}

TEST(GpsPage, LoadingAnOldAlmanacAsksFirstAndTooFewHealthyWarns) {
    TGpsHosted set;
    // Without a session nothing would be posted on either answer, and the No case would prove
    // nothing.
    set.host.running = true;
    TScriptedDialogs& dialogs = set.host.dialogs;
    auto* load = Child<QLineEdit>(set.gps, "etLoad");
    auto* button = Child<QPushButton>(set.gps, "btnLoadAlEp");

    load->setText(ReceiverFile(set.files, "old.txt", 31));
    dialogs.answers = {TDialogs::No};
    // The click comes right after setText, with no wait for the typing pause, so the question has
    // to rest on the file now named and not on the labels.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.Take(),
              QStringList{QStringLiteral(
                  "question Подтверждение: Альманах устарел (31 дней). Загрузить?")});
    EXPECT_TRUE(set.host.posted.empty()) << "No: nothing goes to the unit";
    dialogs.answers = {TDialogs::Yes};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.Take().size(), 1);
    EXPECT_EQ(set.host.posted, std::vector<std::uint8_t>{cmdLoadAlmanac});

    set.host.posted.clear();
    // Ten unhealthy of 32 leave 22. The file is an hour old, so no question comes, only a warning
    // that offers no choice.
    load->setText(ReceiverFile(set.files, "thin.txt", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.Take(),
              QStringList{QStringLiteral("warning Предупреждение: В альманахе 22 исправных "
                                         "спутников, меньше 24: приёмник будет искать спутники "
                                         "дольше.")});
    EXPECT_EQ(set.host.posted, std::vector<std::uint8_t>{cmdLoadAlmanac}) << "warned, then loaded";

    set.host.posted.clear();
    // 30 days and an hour are still 30 whole days, and the question starts at 31.
    load->setText(ReceiverFile(set.files, "fresh.txt", 30));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dialogs.Take().isEmpty()) << "30 days old is not too old";
    EXPECT_EQ(set.host.posted, std::vector<std::uint8_t>{cmdLoadAlmanac});
}
