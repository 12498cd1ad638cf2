// The GPS page: its tree entry by firmware build and the switch in
// current.ini, the hand-over to the phones page when the entry goes, the
// file choosers and the two command buttons.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "PagesTestKit.h"
#include "pages/FormGps.h"
#include "tests/support/PageTestHost.h"

namespace {

template <class T>
T* Child(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
}

struct TGpsHosted {
    TGpsHosted() {
        host.Host(pages.pages);
        gps = pages.Get<TformGPS>("formGPS");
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
                             "btnLoadAlEp button\n"));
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

    dialogs.paths = {chosen};
    Child<QPushButton>(set.gps, "RzBitBtn1")->click();
    EXPECT_EQ(dialogs.Take(), QStringList{QStringLiteral("save Выбрать файл")});
    EXPECT_EQ(dialogs.lastFolder, QDir::homePath()) << "nothing chosen yet: home";
    EXPECT_EQ(save->text(), chosen);

    Child<QPushButton>(set.gps, "RzBitBtn2")->click();  // cancelled
    EXPECT_EQ(dialogs.Take(), QStringList{QStringLiteral("open Выбрать файл")});
    EXPECT_EQ(dialogs.lastFolder, set.files.dir.path());
    EXPECT_EQ(load->text(), QString()) << "a cancelled dialog changes nothing";
    load->setText(QStringLiteral("/keep/me.txt"));
    Child<QPushButton>(set.gps, "RzBitBtn2")->click();
    EXPECT_EQ(load->text(), QStringLiteral("/keep/me.txt"));

    // After a restart the field's own file tells where to start.
    TGpsHosted later;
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
    Child<QPushButton>(set.gps, "btnLoadAlEp")->click();
    EXPECT_EQ(set.host.posted, (std::vector<std::uint8_t>{cmdReadAlmanac, cmdLoadAlmanac}));
}
