// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The page base on a page with one control of every kind: the five
// operations, the INI value types, the missing-key defaults, the marks and
// the firing rules.
#include <gtest/gtest.h>

#include <QFile>
#include <QPalette>
#include <QTemporaryDir>

#include "TestPage.h"
#include "pages/Shape.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

namespace {

// Gives the state of the page as text, one line per control, so a test compares the whole page in
// one go and a control that changes unexpectedly fails it as well.
QString Dump(TformTest& page) {
    return DumpControls(&page);
}

// The page as the form describes it: first items selected, nothing checked.
const char* const Fresh =
    "lbText label \"Подпись\"\n"
    "etText edit \"\"\n"
    "etEmpty edit \"\"\n"
    "seNum spin \"0\"\n"
    "seBad spin \"0\"\n"
    "meMask masked \"\"\n"
    "cbCheck check off \"Флажок\"\n"
    "cbBad check off\n"
    "cbBang check off \"!\"\n"
    "fcbFramed framed-check off\n"
    "rbOne radio off\n"
    "rbTwo radio off\n"
    "rbBang radio off \"!\"\n"
    "frbFramed framed-radio off\n"
    "sbSpeed speed up\n"
    "cbList combo #0 \"A\"\n"
    "cbNoMatch combo #0 \"X\"\n"
    "cbImage image-combo #0 \"i0\"\n"
    "shLamp shape clWhite\n"
    "btnGo button\n";

// Every value control away from its form state, empty texts included.
void ChangeEverything(TformTest& p) {
    p.ui.etText->setText(QStringLiteral("Привет, мир"));
    // The box is empty on the form already; setting it here makes the save write a key with
    // nothing after the equals sign, which the file test expects as "etEmpty=".
    p.ui.etEmpty->setText(QString());
    p.ui.seNum->setValue(42);
    p.ui.meMask->setText(QStringLiteral("17"));
    p.ui.cbCheck->setChecked(true);
    p.ui.fcbFramed->setChecked(true);
    p.ui.rbTwo->setChecked(true);
    p.ui.frbFramed->setChecked(true);
    p.ui.sbSpeed->setChecked(true);
    p.ui.cbList->setCurrentIndex(2);
    // No selection is a state of its own, index -1, and has to survive the trip through the file
    // just like a real item index.
    p.ui.cbNoMatch->setCurrentIndex(-1);
    p.ui.cbImage->setCurrentIndex(3);
}

// A scratch directory for one test, deleted with its contents when the struct goes out of scope.
// Declare it before the TIniFile that uses its path, so that the directory outlives the reader.
struct TTempIni {
    QTemporaryDir dir;
    QString Path(const char* name = "page.ini") const {
        return dir.filePath(QString::fromLatin1(name));
    }
    // Writes the bytes as given, without text-mode translation, and closes the file on return, so
    // a TIniFile made afterwards sees all of it. A failed ASSERT_TRUE leaves only this helper; the
    // calling test goes on.
    void Write(const QByteArray& bytes, const char* name = "page.ini") const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

}  // namespace

TEST(PageBase, LoadDefaultsTakesEachHintAndSkipsTheOnesThatDoNotConvert) {
    TformTest page;
    EXPECT_EQ(Dump(page), QString::fromUtf8(Fresh));
    // These four controls get known values so that a skipped hint shows up. The image list, for
    // one, has the hint index 2, as the missing-key test shows; it stands at 1 here and must still
    // be at 1 afterwards. The 3 in seBad likewise tells "kept" from "reset to 0".
    page.ui.seBad->setValue(3);
    page.ui.cbBad->setChecked(true);
    page.ui.sbSpeed->setChecked(false);
    page.ui.cbImage->setCurrentIndex(1);
    page.LoadDefaults();
    // etEmpty's empty hint empties it; seBad ("x") and cbBad ("maybe") keep
    // their state; the toggle button and the image list are not touched;
    // a list whose hint names no item has no selection.
    EXPECT_EQ(Dump(page), QStringLiteral("lbText label \"Подпись\"\n"
                                         "etText edit \"abc\"\n"
                                         "etEmpty edit \"\"\n"
                                         "seNum spin \"7\"\n"
                                         "seBad spin \"3\"\n"
                                         "meMask masked \"05\"\n"
                                         "cbCheck check on \"Флажок\"\n"
                                         "cbBad check on\n"
                                         "cbBang check off \"!\"\n"
                                         "fcbFramed framed-check on\n"
                                         "rbOne radio off\n"
                                         "rbTwo radio on\n"
                                         "rbBang radio off \"!\"\n"
                                         "frbFramed framed-radio off\n"
                                         "sbSpeed speed up\n"
                                         "cbList combo #1 \"B\"\n"
                                         "cbNoMatch combo #-1 \"\"\n"
                                         "cbImage image-combo #1 \"i1\"\n"
                                         "shLamp shape clWhite\n"
                                         "btnGo button\n"));
}

TEST(PageBase, SettingsFileRoundTripRestoresEveryKindExactly) {
    TTempIni tmp;
    TformTest saved;
    ChangeEverything(saved);
    {
        // The block ends the life of the writing object, so the load below goes through a new
        // TIniFile and depends on what reached the disk, not on values still held in memory.
        TIniFile ini(tmp.Path());
        saved.SaveToIni(ini);
        ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
    }
    TformTest loaded;
    // Moves the controls away from the saved values where the hints differ: seNum goes to 7 and
    // must come back as 42, cbList goes to item 1 and must come back as 2.
    loaded.LoadDefaults();  // something else on every control first
    TIniFile ini(tmp.Path());
    loaded.LoadFromIni(ini);
    EXPECT_EQ(Dump(loaded), Dump(saved));

    // On disk: Windows-1251 text, booleans 1/0, item indexes, keys in form order.
    QFile f(tmp.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The prefix check pins the section line, the key order and the bare "\n" line ends together.
    // Each Cyrillic letter is one byte here, so UTF-8 output would fail. When changing the text,
    // mind that a hex escape swallows any hex digit that follows it; the comma after \xF2 ends
    // that one.
    EXPECT_TRUE(
        bytes.startsWith("[formTest]\n"
                         "etText=\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\n"
                         "etEmpty=\n"
                         "seNum=42\n"
                         "seBad=0\n"
                         "meMask=17\n"
                         "cbCheck=1\n"
                         "cbBad=0\n"))
        << bytes.toStdString();
    // The speed button is stored even though LoadDefaults leaves it alone, and an empty selection
    // is written as the number -1.
    for (const char* line : {"sbSpeed=1\n", "cbList=2\n", "cbNoMatch=-1\n", "cbImage=3\n"})
        EXPECT_TRUE(bytes.contains(line)) << line;
    EXPECT_FALSE(bytes.contains("lbText")) << "labels are not stored";
    EXPECT_FALSE(bytes.contains("shLamp"));
}

TEST(PageBase, MissingKeysKeepTheCurrentValueExceptWhereTheHintDecides) {
    TTempIni tmp;
    tmp.Write("[formTest]\n");
    TformTest page;
    ChangeEverything(page);
    // The hint of this button is true, so it has to start released; left pressed by
    // ChangeEverything, it would look the same whether the hint was applied or not.
    page.ui.sbSpeed->setChecked(false);
    const QString before = Dump(page);
    TIniFile ini(tmp.Path());
    page.LoadFromIni(ini);
    // The expected text starts as the unchanged page, and just three lines are replaced below.
    // Everything else must stay: seNum keeps 42 here, although LoadDefaults would give it 7.
    QString expected = before;
    // The masked edit takes its hint, the image list the index in its hint,
    // the toggle button the boolean of its hint.
    expected.replace(QStringLiteral("meMask masked \"17\""),
                     QStringLiteral("meMask masked \"05\""));
    expected.replace(QStringLiteral("cbImage image-combo #3 \"i3\""),
                     QStringLiteral("cbImage image-combo #2 \"i2\""));
    expected.replace(QStringLiteral("sbSpeed speed up"), QStringLiteral("sbSpeed speed down"));
    EXPECT_EQ(Dump(page), expected);

    // A missing file reads the same way.
    TformTest other;
    ChangeEverything(other);
    other.ui.sbSpeed->setChecked(false);
    // No file of this name was written. A second page is needed because the load above has already
    // put the hints on the first one.
    TIniFile none(tmp.Path("absent.ini"));
    other.LoadFromIni(none);
    EXPECT_EQ(Dump(other), expected);
}

TEST(PageBase, UnparsableNumbersAndOutOfRangeIndexesInAFile) {
    TTempIni tmp;
    tmp.Write(
        "[formTest]\ncbCheck=yes\nfcbFramed=2\ncbList=x\ncbNoMatch=9\nseNum=abc\n"
        "cbImage=-5\n");
    TformTest page;
    // Starting values that differ from the fresh form, so that keeping them can be told from
    // falling back to unchecked, item 0 or 0.
    page.ui.cbCheck->setChecked(true);
    page.ui.cbList->setCurrentIndex(1);
    page.ui.seNum->setValue(11);
    TIniFile ini(tmp.Path());
    page.LoadFromIni(ini);
    EXPECT_TRUE(page.ui.cbCheck->isChecked()) << "an unparsable boolean is the default";
    EXPECT_TRUE(page.ui.fcbFramed->isChecked()) << "any non-zero number is true";
    // Text that is no number counts as a missing key and keeps the selection, whereas a number
    // outside the list, such as 9 or -5 below, is accepted as a value and clears it.
    EXPECT_EQ(page.ui.cbList->currentIndex(), 1);
    EXPECT_EQ(page.ui.cbNoMatch->currentIndex(), -1) << "out of range: no selection";
    // The key is present, so the hint index 2 that a missing key would bring in plays no part.
    EXPECT_EQ(page.ui.cbImage->currentIndex(), -1);
    EXPECT_EQ(page.ui.seNum->value(), 11);
}

TEST(PageBase, SectionsAndKeysMatchWithoutLetterCase) {
    TTempIni tmp;
    tmp.Write("[FORMTEST]\nETTEXT=xyz\nCbCheck=1\n[Other]\nkeep=me\n");
    TformTest page;
    {
        // The same object reads the file and saves it again. That is what lets SaveToIni update
        // the existing entries and carry the section of another owner through to the new file.
        TIniFile ini(tmp.Path());
        page.LoadFromIni(ini);
        EXPECT_EQ(page.ui.etText->text(), QStringLiteral("xyz"));
        EXPECT_TRUE(page.ui.cbCheck->isChecked());
        page.ui.etText->setText(QStringLiteral("new"));
        page.SaveToIni(ini);
        ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
    }
    QFile f(tmp.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One section, spelt as the file had it, its keys updated in place.
    EXPECT_EQ(bytes.count("[FORMTEST]"), 1);
    // Counting in lower case catches a second section added under the page's own spelling,
    // [formTest], which the exact count above would miss.
    EXPECT_EQ(bytes.toLower().count("[formtest]"), 1);
    EXPECT_TRUE(bytes.contains("ETTEXT=new\n"));
    EXPECT_TRUE(bytes.contains("[Other]\nkeep=me\n"));
    TIniFile again(tmp.Path());
    // Reads back with a third mix of spellings. The fallback is empty, so a key that was not found
    // fails the comparison.
    EXPECT_EQ(again.ReadString(QStringLiteral("formtest"), QStringLiteral("etText"), {}),
              QStringLiteral("new"));
}

TEST(PageBase, ClearValuesBlanksAndUnmarksButKeepsRadioButtons) {
    TformTest page;
    ChangeEverything(page);
    // ChangeEverything has already checked rbTwo, and both are expected to be checked at the end:
    // the test relies on the two buttons not excluding each other.
    page.ui.rbOne->setChecked(true);
    QPalette blue = page.ui.lbText->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    page.ui.lbText->setPalette(blue);
    QFont bold = page.ui.etText->font();
    bold.setBold(true);
    page.ui.etText->setFont(bold);

    // ClearMarks gets a page of its own, since ClearValues removes the same marks and would hide
    // what ClearMarks does by itself.
    TformTest marks;
    ChangeEverything(marks);
    marks.ui.lbText->setPalette(blue);
    marks.ClearMarks();
    EXPECT_EQ(marks.ui.etText->text(), QStringLiteral("Привет, мир")) << "marks only";
    EXPECT_TRUE(marks.ui.cbCheck->isChecked());
    EXPECT_EQ(marks.ui.cbBang->text(), QString()) << "a \"!\" caption is a mark";
    EXPECT_EQ(marks.ui.rbBang->text(), QString());
    // Qt keeps this attribute set while a widget has a palette of its own. Testing it shows that
    // the label inherits its colours again, which a comparison of colours could not prove.
    EXPECT_FALSE(marks.ui.lbText->testAttribute(Qt::WA_SetPalette));

    page.ClearValues();
    EXPECT_EQ(page.ui.etText->text(), QString());
    EXPECT_FALSE(page.ui.etText->font().bold());
    EXPECT_FALSE(page.ui.cbCheck->isChecked());
    EXPECT_FALSE(page.ui.fcbFramed->isChecked());
    EXPECT_TRUE(page.ui.rbOne->isChecked()) << "radio buttons keep their state";
    EXPECT_TRUE(page.ui.rbTwo->isChecked());
    EXPECT_EQ(page.ui.cbBang->text(), QString());
    EXPECT_EQ(page.ui.rbBang->text(), QString());
    EXPECT_EQ(page.ui.cbCheck->text(), QStringLiteral("Флажок")) << "other captions stay";
    EXPECT_FALSE(page.ui.lbText->testAttribute(Qt::WA_SetPalette)) << "label colour reset";
    // Kinds the operation skips.
    EXPECT_EQ(page.ui.meMask->text(), QStringLiteral("17"));
    EXPECT_EQ(page.ui.seNum->value(), 42);
    EXPECT_EQ(page.ui.cbList->currentIndex(), 2);
    EXPECT_TRUE(page.ui.sbSpeed->isChecked());
    // The framed radio button stays checked, while the framed check box above was cleared.
    EXPECT_TRUE(page.ui.frbFramed->isChecked());
}

// The page counts handler calls by control name in fired, and a name with no calls yet reads as 0.
// The counts run on through the whole test, so each later expectation includes the earlier calls.
TEST(PageBase, ValuesSetByCodeFireOnlyTheHandlersTheRulesAskFor) {
    TformTest page;
    page.ui.etText->setText(QStringLiteral("a"));
    page.ui.etText->setText(QStringLiteral("a"));  // equal text: nothing
    page.ui.meMask->setText(QStringLiteral("12"));
    page.ui.cbCheck->setChecked(true);
    page.ui.cbCheck->setChecked(false);
    page.ui.rbOne->setChecked(true);
    page.ui.rbOne->setChecked(false);  // becoming unchecked: nothing
    page.ui.cbList->setCurrentIndex(2);
    page.ui.sbSpeed->setChecked(true);
    EXPECT_EQ(page.fired.value("etText"), 1);
    EXPECT_EQ(page.fired.value("meMask"), 1);
    // Two calls, one for checking and one for unchecking: a check box fires both ways, a radio
    // button only when it becomes checked.
    EXPECT_EQ(page.fired.value("cbCheck"), 2);
    EXPECT_EQ(page.fired.value("rbOne"), 1);
    EXPECT_EQ(page.fired.value("cbList"), 0) << "a selection by code fires nothing";
    EXPECT_EQ(page.fired.value("sbSpeed"), 0) << "a pressed state set by code fires nothing";

    // What the user does fires them.
    page.ui.sbSpeed->click();
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal is
    // raised by hand. This leaves the current index at 2.
    emit page.ui.cbList->activated(1);
    EXPECT_EQ(page.fired.value("sbSpeed"), 1);
    EXPECT_EQ(page.fired.value("cbList"), 1);

    // A load from a file fires them the same way.
    TTempIni tmp;
    // The text, check box and radio button values differ from the current ones, so each load is a
    // real change: etText goes from "a" to "b" and its count from 1 to 2. The list moves from 2 to
    // 0 and still adds no call.
    tmp.Write("[formTest]\netText=b\ncbCheck=1\nrbOne=1\ncbList=0\nsbSpeed=0\n");
    TIniFile ini(tmp.Path());
    page.LoadFromIni(ini);
    EXPECT_EQ(page.fired.value("etText"), 2);
    EXPECT_EQ(page.fired.value("cbCheck"), 3);
    EXPECT_EQ(page.fired.value("rbOne"), 2);
    EXPECT_EQ(page.fired.value("cbList"), 1);
}

TEST(PageBase, SnapshotCopiesWhatTheWorkerReads) {
    TformTest page;
    ChangeEverything(page);
    // The page itself is not shown in this test, so Qt's isVisible() would be false for each
    // control on it. Hiding one edit and leaving the other checks that Visible follows the
    // control's own setting.
    page.ui.etEmpty->setVisible(false);
    page.ui.cbCheck->setEnabled(false);
    const TControlState edit = CopyControlState(page.ui.etText);
    EXPECT_EQ(edit.Text, "Привет, мир");
    EXPECT_FALSE(CopyControlState(page.ui.etEmpty).Visible) << "hidden even on a hidden page";
    EXPECT_TRUE(edit.Visible);
    const TControlState check = CopyControlState(page.ui.cbCheck);
    EXPECT_TRUE(check.Checked);
    // Disabling the box does not disturb its check state; the two are copied separately.
    EXPECT_FALSE(check.Enabled);
    EXPECT_TRUE(CopyControlState(page.ui.sbSpeed).Down);
    const TControlState list = CopyControlState(page.ui.cbList);
    EXPECT_EQ(list.ItemIndex, 2);
    // The items are copied in list order, so ItemIndex 2 can be looked up in the copy and gives
    // "C" without touching the widget.
    EXPECT_EQ(list.Items, (std::vector<std::string>{"A", "B", "C"}));
}
