// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engineering phones page: the number grid with its headers and its
// 30-character cells, its own settings section, and the enabling rule of
// the dispatcher group.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "PagesTestKit.h"
#include "pages/FormPhones.h"

namespace {

// The lookup goes by object name through all descendants and yields null when the name or the type
// T does not match, so the strings passed in have to be the page's own object names.
template <class T>
T* Child(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
}

// A filter for DumpOf, matched against the first word of each dump line. The result keeps the
// page's order, whatever the order here.
const QStringList Dispatcher = {QStringLiteral("cbPhones"), QStringLiteral("rbDispOff"),
                                QStringLiteral("rbDispOn"), QStringLiteral("rbDispOnTime"),
                                QStringLiteral("etTime")};

// Joins the ten phone cells with bars, so ten empty cells read as nine bars and nothing else. Row
// 0 is the header in GridCell's counting, hence the start at 1.
QString Numbers(TformPhones& page) {
    QStringList out;
    for (int row = 1; row <= TformPhones::PhoneCount; ++row)
        out << GridCell(Child<QTableWidget>(&page, "SG1"), row, TformPhones::PhoneColumn);
    return out.join(QLatin1Char('|'));
}

// Gives each row a different number, from +79001 in row 1 to +790010 in row 10, so that a swapped
// or shifted row shows in a comparison.
void FillNumbers(TformPhones& page) {
    for (int row = 1; row <= TformPhones::PhoneCount; ++row)
        SetGridCell(Child<QTableWidget>(&page, "SG1"), row, TformPhones::PhoneColumn,
                    QStringLiteral("+7900%1").arg(row));
}

// Opens the editor of a number cell as a click or a key would.
QLineEdit* EditCell(TformPhones& page, int row) {
    // The widget counts its rows from 0 and keeps the headers apart, while GridCell counts the
    // header as row 0 and the row numbers as column 0. Row 3 here is therefore item(2, 0), which
    // GridCell reads as (3, 1).
    auto* grid = Child<QTableWidget>(&page, "SG1");
    grid->setCurrentCell(row - 1, 0);
    grid->editItem(grid->item(row - 1, 0));
    // The open editor is a child of the viewport and is found by type alone, so an earlier editor
    // has to be gone by now; Commit sees to that.
    return grid->viewport()->findChild<QLineEdit*>();
}

// Enter in the editor hands the text to the cell (the view does it queued).
void Commit(QLineEdit* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The view releases its editor with a deferred delete, which processEvents may leave pending.
    // Sending it explicitly keeps the next EditCell from finding the old editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

TEST(PhonesPage, ControlsAndTheResetGrid) {
    TformPhones page;
    EXPECT_EQ(DumpControls(&page),
              QStringLiteral("lbPhones label \"Включить инженерные номера\"\n"
                             "cbPhones framed-check off\n"
                             "lbSG1 label \"Номера\"\n"
                             "SG1 grid [№|Телефон] [1|] [2|] [3|] [4|] [5|] [6|] [7|] [8|] [9|] "
                             "[10|]\n"
                             "rbDispOff radio on \"Выключена\" disabled\n"
                             "rbDispOn radio off \"Включена постоянно\" disabled\n"
                             "rbDispOnTime radio off \"Включена на время (мин.)\" disabled\n"
                             "etTime edit \"\" disabled\n"));
    auto* grid = Child<QTableWidget>(&page, "SG1");
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->columnWidth(0), 247);
}

TEST(PhonesPage, EnablingRuleFollowsTheSwitch) {
    TformPhones page;
    auto* phones = Child<QCheckBox>(&page, "cbPhones");
    phones->click();
    EXPECT_EQ(DumpOf(&page, Dispatcher),
              QStringLiteral("cbPhones framed-check on\n"
                             "rbDispOff radio on \"Выключена\"\n"
                             "rbDispOn radio off \"Включена постоянно\"\n"
                             "rbDispOnTime radio off \"Включена на время (мин.)\"\n"
                             "etTime edit \"\" disabled\n"));
    Child<QRadioButton>(&page, "rbDispOnTime")->click();
    EXPECT_TRUE(Child<QLineEdit>(&page, "etTime")->isEnabled()) << "time only with its choice";
    Child<QRadioButton>(&page, "rbDispOn")->click();
    EXPECT_FALSE(Child<QLineEdit>(&page, "etTime")->isEnabled());
    Child<QRadioButton>(&page, "rbDispOnTime")->click();

    // Unticking switches the link off and greys the group, whatever was chosen.
    phones->click();
    // The time choice was active just before, so this shows the choice falling back to off as well
    // as the group being disabled.
    EXPECT_EQ(DumpOf(&page, Dispatcher),
              QStringLiteral("cbPhones framed-check off\n"
                             "rbDispOff radio on \"Выключена\" disabled\n"
                             "rbDispOn radio off \"Включена постоянно\" disabled\n"
                             "rbDispOnTime radio off \"Включена на время (мин.)\" disabled\n"
                             "etTime edit \"\" disabled\n"));
    phones->click();
    EXPECT_TRUE(Child<QRadioButton>(&page, "rbDispOff")->isChecked()) << "ticking keeps it off";

    // The window runs the rule by name after the unit's values arrived.
    Child<QRadioButton>(&page, "rbDispOnTime")->setChecked(true);
    // Disabling the field by hand leaves the wrong state on purpose: only a run of the rule can
    // enable it again.
    Child<QLineEdit>(&page, "etTime")->setEnabled(false);
    // The call returns false if the method cannot be reached by name, so the assertion also guards
    // the name. The direct connection finishes the rule before the next line looks at the field.
    ASSERT_TRUE(QMetaObject::invokeMethod(&page, "EnablingRule", Qt::DirectConnection));
    EXPECT_TRUE(Child<QLineEdit>(&page, "etTime")->isEnabled());
}

TEST(PhonesPage, NumberCellsTakeThirtyCharactersTyped) {
    TformPhones page;
    page.show();
    QLineEdit* editor = EditCell(page, 3);
    ASSERT_NE(editor, nullptr);
    TypeText(editor, QString(31, QLatin1Char('5')));
    EXPECT_EQ(editor->text().size(), 30) << "the 31st key is ignored";
    // Backspace leaves 29 characters and the plus makes 30 again, so the limit follows the current
    // length, and a character other than a digit is accepted.
    QTest::keyClick(editor, Qt::Key_Backspace);
    TypeText(editor, QStringLiteral("+"));
    Commit(editor);
    EXPECT_EQ(GridCell(Child<QTableWidget>(&page, "SG1"), 3, 1),
              QString(29, QLatin1Char('5')) + QLatin1Char('+'));

    // A longer number from a settings file stays whole and can only shrink.
    TTempFiles files;
    const QString longNumber(35, QLatin1Char('8'));
    const TIniFile ini(files.Write("[EnPhones]\nEnPhone5=" + longNumber.toLatin1() + "\n"));
    page.LoadFromIni(ini);
    editor = EditCell(page, 5);
    ASSERT_NE(editor, nullptr);
    // Puts the cursor at the end and drops any selection; with the whole text selected, the next
    // key would replace it rather than add to it.
    editor->end(false);
    TypeText(editor, QStringLiteral("9"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    Commit(editor);
    // 34 proves both halves: had the 9 been accepted, Backspace would have removed only that and
    // left 35 characters.
    EXPECT_EQ(GridCell(Child<QTableWidget>(&page, "SG1"), 5, 1), QString(34, QLatin1Char('8')));
}

TEST(PhonesPage, NumbersLiveInTheirOwnSection) {
    TTempFiles files;
    TformPhones page;
    FillNumbers(page);
    // An empty number between filled ones shows that its key is still written, with nothing after
    // the equals sign, and that later rows keep their own keys.
    SetGridCell(Child<QTableWidget>(&page, "SG1"), 4, 1, QString());
    {
        TIniFile ini(files.Path());
        page.SaveToIni(ini);
        ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
    }
    const QByteArray bytes = files.Read();
    EXPECT_TRUE(
        bytes.contains("[EnPhones]\nEnPhone1=+79001\nEnPhone2=+79002\nEnPhone3=+79003\n"
                       "EnPhone4=\nEnPhone5=+79005\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("EnPhone10=+790010\n"));
    EXPECT_TRUE(bytes.contains("[formPhones]\ncbPhones=0\n"));

    TformPhones loaded;
    const TIniFile ini(files.Path());
    loaded.LoadFromIni(ini);
    EXPECT_EQ(Numbers(loaded), Numbers(page));

    // A file without the section empties all ten.
    const TIniFile empty(files.Write("[formPhones]\ncbPhones=1\n", QStringLiteral("other.ini")));
    loaded.LoadFromIni(empty);
    EXPECT_EQ(Numbers(loaded), QStringLiteral("|||||||||"));
    EXPECT_TRUE(Child<QRadioButton>(&loaded, "rbDispOn")->isEnabled()) << "and the rule ran";
}

// The two resets differ: LoadDefaults resets the dispatcher group and puts 1 in the time field but
// leaves the numbers, while ClearValues empties the numbers and keeps the header and the row
// numbers.
TEST(PhonesPage, DefaultsKeepTheNumbersAndAReadStartsEmpty) {
    TformPhones page;
    FillNumbers(page);
    Child<QCheckBox>(&page, "cbPhones")->setChecked(true);
    Child<QRadioButton>(&page, "rbDispOnTime")->setChecked(true);
    page.LoadDefaults();
    EXPECT_EQ(Numbers(page).count(QStringLiteral("+7900")), 10);
    EXPECT_EQ(DumpOf(&page, Dispatcher),
              QStringLiteral("cbPhones framed-check off\n"
                             "rbDispOff radio on \"Выключена\" disabled\n"
                             "rbDispOn radio off \"Включена постоянно\" disabled\n"
                             "rbDispOnTime radio off \"Включена на время (мин.)\" disabled\n"
                             "etTime edit \"1\" disabled\n"));
    page.ClearValues();
    EXPECT_EQ(Numbers(page), QStringLiteral("|||||||||"));
    EXPECT_EQ(GridCell(Child<QTableWidget>(&page, "SG1"), 0, 0), QStringLiteral("№"));
    EXPECT_EQ(GridCell(Child<QTableWidget>(&page, "SG1"), 10, 0), QStringLiteral("10"));
}

TEST(PhonesPage, TimeFieldTakesAnyThreeCharacters) {
    TformPhones page;
    // A disabled widget ignores key events, so the switch and the time choice have to be set
    // before anything can be typed.
    Child<QCheckBox>(&page, "cbPhones")->setChecked(true);
    Child<QRadioButton>(&page, "rbDispOnTime")->setChecked(true);
    auto* time = Child<QLineEdit>(&page, "etTime");
    // Four keys are sent and the fourth is dropped. Typing limits the length only; letters and
    // signs get through.
    TypeText(time, QStringLiteral("a1-x"));
    EXPECT_EQ(time->text(), QStringLiteral("a1-"));
}
