// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Common page: its controls and defaults, the points-interval field
// with its switch in the settings file and its clamp, and the 3D-fix filter
// shown by firmware build.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PagesTestKit.h"
#include "pages/FormCommon.h"
#include "tests/support/QtTestKit.h"

namespace {

// Drives the Common page through its real widgets and checks the text, visibility and saved values
// that result. Child finds a control by object name and gives null when there is none of that name
// and type. LoadIni passes settings through a temporary file, so tests of stored values take the
// page's own loading path. The points-interval tests load PointsInterval=1 first to show the
// field, and the filter test sets the page up for units of differing firmware builds.
template <class T>
T* Child(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
}

void LoadIni(TformCommon& page, const TTempFiles& files, const QByteArray& text) {
    const TIniFile ini(files.Write(text));
    page.LoadFromIni(ini);
}

}  // namespace

TEST(CommonPage, ControlsAndDefaults) {
    TformCommon page;
    page.LoadDefaults();
    EXPECT_EQ(
        DumpControls(&page),
        QStringLiteral("lbetObjNum label \"Номер объекта\"\n"
                       "etObjNum edit \"0050\"\n"
                       "lbetLat label \"Смещение по широте (рекомендуется 230 соответствует "
                       "приблизительно 50 метрам) Lat\"\n"
                       "etLat edit \"230\"\n"
                       "lbetLon label \"Смещение по долготе (рекомендуется 300 соответствует "
                       "приблизительно 50 метрам) Lon\"\n"
                       "etLon edit \"300\"\n"
                       "lbSgl label \"Сглаживание маршрута\"\n"
                       "cbSgl check off\n"
                       "lbPI label \"Интервал записи точек \"По времени\" \" hidden\n"
                       "etPI edit \"5\" hidden\n"
                       "lbFixTrid label \"Включить внутренний фильтр по 3Dfix параметру \" hidden\n"
                       "cbFixtrid check off hidden\n"));
}

TEST(CommonPage, PointsIntervalSwitchLivesOnlyInTheSettingsFile) {
    struct Case {
        QByteArray file;
        bool shown;
    };
    // Section and key match in either letter case, and of the values tried just 1 shows the field;
    // 2 and an empty value count as off.
    const Case cases[] = {
        {"[formCommon]\n", false},
        {"[formCommon]\nPointsInterval=1\n", true},
        {"[FORMCOMMON]\npointsinterval=1\n", true},
        {"[formCommon]\nPointsInterval=2\n", false},
        {"[formCommon]\nPointsInterval=\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TTempFiles files;
        TformCommon page;
        LoadIni(page, files, "[formCommon]\nPointsInterval=1\n");  // shown before
        LoadIni(page, files, c.file);
        EXPECT_EQ(!Child<QLabel>(&page, "lbPI")->isHidden(), c.shown);
        EXPECT_EQ(!Child<QLineEdit>(&page, "etPI")->isHidden(), c.shown);

        TIniFile out(files.Path(QStringLiteral("saved.ini")));
        page.SaveToIni(out);
        // The default is empty, so a key that was not written would fail here. A stored 2 is
        // therefore saved back as an explicit 0.
        EXPECT_EQ(
            out.ReadString(QStringLiteral("formCommon"), QStringLiteral("PointsInterval"), {}),
            c.shown ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST(CommonPage, PointsIntervalIsAByteTypedInDigits) {
    TTempFiles files;
    TformCommon page;
    LoadIni(page, files, "[formCommon]\nPointsInterval=1\n");
    auto* pi = Child<QLineEdit>(&page, "etPI");
    struct Case {
        const char* start;
        bool replace;  // the start text selected, so typing replaces it
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"5", true, "25", "25"},
        {"5", true, "256", "255"},  // capped once the third digit makes it more than 255
        {"5", true, "999", "255"},
        {"5", true, "1a2", "12"},  // letters and signs type nothing
        {"12", false, "x-+ ", "12"},
        {"25", false, "5", "255"},
        {"255", false, "7", "255"},  // three digits at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
        pi->setText(QString::fromLatin1(c.start));
        // With the text selected the first key replaces it; otherwise the cursor goes to the end
        // and the keys append, so 25 and a typed 5 give 255.
        if (c.replace)
            pi->selectAll();
        else
            pi->end(false);
        TypeText(pi, QString::fromLatin1(c.typed));
        EXPECT_EQ(pi->text(), QString::fromLatin1(c.shown));
    }

    // A single digit is set so that one Backspace empties the field.
    pi->setText(QStringLiteral("7"));
    pi->end(false);
    QTest::keyClick(pi, Qt::Key_Backspace);
    EXPECT_EQ(pi->text(), QStringLiteral("0")) << "deleting the last digit leaves 0";

    // Values set by the program obey the same rule.
    pi->setText(QStringLiteral("300"));
    EXPECT_EQ(pi->text(), QStringLiteral("255"));
    pi->setText(QStringLiteral("abc"));
    // Text without digits counts as 0, the same value an emptied field gets.
    EXPECT_EQ(pi->text(), QStringLiteral("0"));
}

TEST(CommonPage, TextFieldsTakeAnyFourCharactersButShowLongerValuesInFull) {
    TTempFiles files;
    TformCommon page;
    for (const char* name : {"etObjNum", "etLat", "etLon"}) {
        SCOPED_TRACE(name);
        auto* edit = Child<QLineEdit>(&page, name);
        edit->clear();
        // Six characters are typed and the first four stay, a Cyrillic letter counting as one.
        TypeText(edit, QStringLiteral("аб-Z9x"));
        EXPECT_EQ(edit->text(), QStringLiteral("аб-Z")) << "typing stops at four";
    }
    LoadIni(page, files, "[formCommon]\netObjNum=123456\n");
    auto* number = Child<QLineEdit>(&page, "etObjNum");
    EXPECT_EQ(number->text(), QStringLiteral("123456")) << "a stored text is not cut";
    number->end(false);
    TypeText(number, QStringLiteral("7"));
    // The field is already past four characters, so the typed 7 is dropped.
    EXPECT_EQ(number->text(), QStringLiteral("123456"));
    QTest::keyClick(number, Qt::Key_Backspace);
    EXPECT_EQ(number->text(), QStringLiteral("12345")) << "but can be shortened";
}

TEST(CommonPage, FixtridFilterIsShownForUnitsNewerThanBuild42) {
    struct Case {
        int shell;
        int build;
        bool shown;
    };
    // 600.42 and 600.43 sit on either side of the limit, and 601.1 shows that a newer shell
    // outweighs a low build. 600.10 follows a shown case on the same page, so it also proves that
    // the filter is hidden again.
    const Case cases[] = {{600, 42, false}, {600, 43, true}, {601, 1, true}, {600, 10, false}};
    TformCommon page;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shell) + "." + std::to_string(c.build));
        TUnitOfBuild unit(c.build, c.shell);
        page.SetupForUnit(unit.controller);
        // Both controls must agree: each hidden one adds one "hidden" to the dump, giving 2 or 0.
        EXPECT_EQ(DumpOf(&page, {QStringLiteral("lbFixTrid"), QStringLiteral("cbFixtrid")})
                      .count(QStringLiteral("hidden")),
                  c.shown ? 0 : 2);
    }
}
