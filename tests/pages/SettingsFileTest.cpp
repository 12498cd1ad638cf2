// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files as every front end reads them: what is refused before a
// value is looked at (no regular file, too large, a key or section given
// twice, a character Windows-1251 lacks), UTF-8 files taken as Windows-1251,
// and then the values against the real pages: a value a page would change,
// the keys a page in use lacks, and what a page rule changes on load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>

#include "PagesTestKit.h"
#include "pages/PageSet.h"
#include "pages/SettingsFile.h"
#include "tests/support/PageTestHost.h"

namespace {

// Gives each problem a line of the form "[section] key=value: reason", in the order of the list,
// so a test that compares the whole text also checks how many problems there are and which comes
// first. The four texts go to one arg() call, which fills all places at once, so a percent sign
// inside a value is not taken for a place. No problems give an empty text.
QString Problems(const std::vector<TValueProblem>& problems) {
    QStringList out;
    for (const auto& p : problems)
        out << QStringLiteral("[%1] %2=%3: %4").arg(p.section, p.key, p.value, p.reason);
    return out.join(QLatin1Char('\n'));
}

// A settings file as the pages save it after their defaults.
QByteArray DefaultsText() {
    // A set of pages of its own, so taking the defaults leaves the pages a test is working on
    // untouched.
    TPageSetFixture f;
    for (TformIncl* page : f.pages)
        page->LoadDefaults();
    TIniFile ini{QString()};
    SavePages(f.pages, ini);
    return ini.Bytes();
}

// `text` with the value of `key` in `section` replaced (or added).
QByteArray WithValue(const QByteArray& text, const char* section, const char* key,
                     const QString& value) {
    // The change goes through the ini object rather than a byte replace, so the caller need not
    // know the old value or whether the key was there.
    TIniFile ini(QString(), text);
    ini.WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    return ini.Bytes();
}

// The pages in use for a load. A page left out of this list may lack its keys without the load
// being refused, as the missing-keys test shows with formCommon alone.
const QStringList AllPages = {QStringLiteral("formCommon"), QStringLiteral("formGPRS"),
                              QStringLiteral("formEvents"), QStringLiteral("formPhones")};

}  // namespace

TEST(SettingsFileRead, OnlyARegularFileOfSensibleSizeIsRead) {
    TTempFiles files;
    const QString fifo = files.Path(QStringLiteral("fifo.ini"));
    // Opening a FIFO for reading normally blocks until something writes to it, and /dev/zero never
    // ends, so both have to be refused for what they are and not by trying to read them.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // One byte past the limit, the smallest size that must be refused.
    QByteArray big(MaxSettingsFileBytes + 1, 'x');
    // Each row pairs a path with a part of the error it must give. The files have names of their
    // own because all of them are written while the table is built, before the first is read. The
    // NUL row states its length, 25: 23 bytes of text and two NULs, which a length taken from the
    // C string would drop.
    const struct {
        QString path;
        const char* error;
    } cases[] = {
        {fifo, "is no regular file"},
        {QStringLiteral("/dev/zero"), "is no regular file"},
        {files.dir.path(), "is a folder"},
        {files.Write(big, QStringLiteral("big.ini")), "is larger than 1048576 bytes"},
        {files.Path(QStringLiteral("none.ini")), "No such file"},
        {files.Write(QByteArray("[formCommon]\netObjNum=1\0\0", 25), QStringLiteral("bin.ini")),
         "holds NUL bytes"},
    };
    for (const auto& c : cases) {
        QElapsedTimer t;
        t.start();
        const TSettingsFileText r = ReadSettingsFile(c.path);
        EXPECT_LT(t.elapsed(), 5000) << c.path.toStdString();
        // A refused file has no ini at all, and the reason is in error, not in problems.
        EXPECT_EQ(r.ini, nullptr) << c.path.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error)))
            << c.path.toStdString() << ": " << r.error.toStdString();
    }
}

TEST(SettingsFileRead, UTF8IsTakenAsWindows1251AndWhatThatLacksIsNamed) {
    TTempFiles files;
    const QString apn = QStringLiteral("интернет");
    // These eight bytes are the same word as apn, one byte a letter, so all three good files must
    // read back as the same value.
    const QByteArray cp1251 = "[formGPRS]\r\netAccessPoint=\xE8\xED\xF2\xE5\xF0\xED\xE5\xF2\r\n";
    const QByteArray utf8 = "[formGPRS]\netAccessPoint=" + apn.toUtf8() + "\n";
    // The UTF-8 text has to be recognised both with the three-byte mark in front and without it.
    // The utf8 flag tells the caller that the text was converted.
    const struct {
        QByteArray bytes;
        bool utf8;
    } good[] = {{cp1251, false}, {utf8, true}, {"\xEF\xBB\xBF" + utf8, true}};
    for (const auto& c : good) {
        const TSettingsFileText r = ReadSettingsFile(files.Write(c.bytes));
        // An assertion, since the lines below use r.ini and a null one would end the whole test
        // program.
        ASSERT_NE(r.ini, nullptr) << r.error.toStdString();
        EXPECT_TRUE(r.problems.empty()) << Problems(r.problems).toStdString();
        EXPECT_EQ(r.utf8, c.utf8);
        EXPECT_EQ(
            r.ini->ReadString(QStringLiteral("formGPRS"), QStringLiteral("etAccessPoint"), {}),
            apn);
        // What a save writes of it is Windows-1251 again.
        EXPECT_TRUE(r.ini->Bytes().contains("\xE8\xED\xF2\xE5\xF0\xED\xE5\xF2"));
    }

    const TSettingsFileText r = ReadSettingsFile(
        files.Write("\xEF\xBB\xBF[formGPRS]\netLoginGPRS=ok\netAccessPoint=net\xE2\x9C\x93\n"));
    // A character that cannot be converted still leaves an ini to look at; it is listed in
    // problems with its section and key instead of refusing the file as a whole.
    ASSERT_NE(r.ini, nullptr);
    EXPECT_EQ(Problems(r.problems).toStdString(),
              "[formGPRS] etAccessPoint=net✓: line 3 holds \"✓\" (U+2713), which Windows-1251 "
              "does not have");
    // A file that says UTF-8 and is not.
    const TSettingsFileText broken =
        ReadSettingsFile(files.Write("\xEF\xBB\xBF[formGPRS]\netLoginGPRS=\xE8\xED\n"));
    // The mark settles the encoding, so E8 and ED, which the unmarked file above has as
    // Windows-1251 letters, are invalid here. Each of the two bytes becomes one U+FFFD, written as
    // EF BF BD in the expected text.
    EXPECT_EQ(Problems(broken.problems).toStdString(),
              "[formGPRS] etLoginGPRS=\xEF\xBF\xBD\xEF\xBF\xBD: line 2 is not valid UTF-8");
}

TEST(SettingsFileRead, AKeyOrSectionGivenTwiceIsNamedWithItsLines) {
    const TSettingsFileText r = ParseSettingsText(
        QString(),
        "[formCommon]\netObjNum=1\netLat=2\n; a comment=3\nETOBJNUM=7\n[formGPRS]\netPort=1\n"
        "[FORMCOMMON]\netLon=4\n");
    EXPECT_EQ(Problems(r.problems).toStdString(),
              "[formCommon] ETOBJNUM=7: is given twice (lines 2 and 5): which value counts is not "
              "clear\n"
              "[FORMCOMMON] =: the section is given twice (lines 1 and 8): which one counts is not "
              "clear");
}

TEST(SettingsFileLoad, APagesOwnFileLoadsWithNothingChangedOrMissing) {
    TPageSetFixture f;
    TUnitOfBuild unit(82);
    SetupPagesForUnit(f.pages, unit.controller);
    const QByteArray text = DefaultsText();
    const TIniFile ini(QString(), text);
    // Empty options: neither normalising nor missing keys are allowed, so the file has to pass as
    // it stands.
    const TSettingsLoad load = LoadSettingsChecked(f.pages, ini, AllPages, {});
    EXPECT_FALSE(load.Refused()) << Problems(load.problems).toStdString();
    EXPECT_TRUE(load.normalised.empty() && load.defaulted.empty() && load.ruleChanges.empty());
}

TEST(SettingsFileLoad, AValueThePageWouldChangeIsRefusedOrWithNormaliseTaken) {
    // meGPRSTime is there twice to reach both ends of its range: 5000 comes down to 1092 and 0001
    // goes up to 0002.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* made;
    } cases[] = {
        {"formEvents", "etPeriodgpsS", "30", "07"},   {"formEvents", "etPeriodgsmM", "05", "10"},
        {"formEvents", "meGPRSTime", "5000", "1092"}, {"formEvents", "meGPRSTime", "0001", "0002"},
        {"formCommon", "etPI", "300", "255"},
    };
    for (const auto& c : cases) {
        const QByteArray text =
            WithValue(DefaultsText(), c.section, c.key, QString::fromLatin1(c.value));
        const TIniFile ini(QString(), text);
        TPageSetFixture f;
        TSettingsLoad load = LoadSettingsChecked(f.pages, ini, AllPages, {});
        // Thirty days also set the minutes to 00: each field that changes is named.
        const auto p = std::find_if(load.problems.begin(), load.problems.end(),
                                    [&](const TValueProblem& v) { return v.key == c.key; });
        // Asserted before p is used, as the end of the list points at no problem.
        ASSERT_NE(p, load.problems.end()) << c.key << Problems(load.problems).toStdString();
        EXPECT_EQ(p->value.toStdString(), c.value);
        EXPECT_EQ(p->made.toStdString(), c.made);
        EXPECT_EQ(p->reason.toStdString(), std::string("the page makes \"") + c.made + "\" of it");

        // Kept because the next load overwrites the result. With normalising on, each value
        // refused before must turn up as a normalised one, so the two counts have to agree.
        const std::size_t refused = load.problems.size();
        // The first option takes what the page makes of a value, the second allows missing keys.
        // Only the first is on here.
        load = LoadSettingsChecked(f.pages, ini, AllPages, {true, false});
        EXPECT_FALSE(load.Refused()) << Problems(load.problems).toStdString();
        const auto n = std::find_if(load.normalised.begin(), load.normalised.end(),
                                    [&](const TFileValueChange& v) { return v.key == c.key; });
        ASSERT_NE(n, load.normalised.end()) << c.key;
        EXPECT_EQ(n->given.toStdString(), c.value);
        EXPECT_EQ(n->made.toStdString(), c.made);
        EXPECT_EQ(load.normalised.size(), refused);
    }
}

TEST(SettingsFileLoad, KeysAPageInUseWritesMustBeThereOrWithAllowMissingTakeTheDefaults) {
    // Cut after EnPhone2, and without the numbers' section at all.
    QByteArray text = DefaultsText();
    // One number is given a value so that the end of the test can tell a number taken from the
    // file from one taken from the defaults, which are empty.
    TIniFile full(QString(), text);
    full.WriteString(QStringLiteral("EnPhones"), QStringLiteral("EnPhone1"),
                     QStringLiteral("+79001112233"));
    text = full.Bytes();
    // Everything before EnPhone3 stays, so the numbers 3 to 10 are missing, eight keys. That no
    // other key is named shows that nothing else was cut off.
    const QByteArray cut = text.left(text.indexOf("EnPhone3="));
    TPageSetFixture f;
    TSettingsLoad load = LoadSettingsChecked(f.pages, TIniFile(QString(), cut), AllPages, {});
    QStringList keys;
    for (const auto& p : load.problems)
        keys << p.section + QLatin1Char('/') + p.key;
    EXPECT_EQ(keys.join(QLatin1Char(' ')).toStdString(),
              "EnPhones/EnPhone3 EnPhones/EnPhone4 EnPhones/EnPhone5 EnPhones/EnPhone6 "
              "EnPhones/EnPhone7 EnPhones/EnPhone8 EnPhones/EnPhone9 EnPhones/EnPhone10");
    EXPECT_EQ(load.problems[0].reason.toStdString(),
              "is not in the file; the page writes it to the unit");
    // A page the command does not use may lack them.
    EXPECT_FALSE(
        LoadSettingsChecked(f.pages, TIniFile(QString(), cut), {QStringLiteral("formCommon")}, {})
            .Refused());

    // Without its header the section is named once with an empty key, not once for each of its
    // numbers.
    QByteArray withoutSection = text.left(text.indexOf("[EnPhones]"));
    load = LoadSettingsChecked(f.pages, TIniFile(QString(), withoutSection), AllPages, {});
    ASSERT_EQ(load.problems.size(), 1u) << Problems(load.problems).toStdString();
    EXPECT_EQ(load.problems[0].section, QStringLiteral("EnPhones"));
    EXPECT_TRUE(load.problems[0].key.isEmpty());

    // Taken from the page's defaults: the numbers are empty, the common
    // page's latitude threshold is its hint.
    QByteArray noLat = cut;
    // Relies on the defaults holding exactly this line. Were the default another, nothing would be
    // removed and the count of nine below would fail.
    noLat.replace("etLat=230\n", "");
    load = LoadSettingsChecked(f.pages, TIniFile(QString(), noLat), AllPages, {false, true});
    EXPECT_FALSE(load.Refused()) << Problems(load.problems).toStdString();
    // Nine is etLat and the eight numbers cut off above, with etLat first.
    ASSERT_EQ(load.defaulted.size(), 9u);
    EXPECT_EQ(load.defaulted[0].key, QStringLiteral("etLat"));
    EXPECT_EQ(load.defaulted[0].made, QStringLiteral("230"));
    // A null given value says the key was not in the file, as distinct from a key that is there
    // with an empty value.
    EXPECT_TRUE(load.defaulted[0].given.isNull());
    EXPECT_EQ(load.defaulted[1].key, QStringLiteral("EnPhone3"));
    EXPECT_EQ(load.defaulted[1].made, QString());
    // Reads the page itself and not the load's result: filling in the missing numbers must not
    // wipe the one the file had.
    EXPECT_EQ(
        GridCell(
            f.host.Page(QStringLiteral("formPhones"))->findChild<QObject*>(QStringLiteral("SG1")),
            1, 1),
        QStringLiteral("+79001112233"));
}

TEST(SettingsFileLoad, APageRulesChangeIsTakenWithItsReason) {
    // Mode 5 from a file falls back to mode 1.
    QByteArray text = WithValue(DefaultsText(), "formEvents", "RadioButton1", QStringLiteral("0"));
    text = WithValue(text, "formEvents", "RadioButton5", QStringLiteral("1"));
    TPageSetFixture f;
    const TSettingsLoad load =
        LoadSettingsChecked(f.pages, TIniFile(QString(), text), AllPages, {});
    // A page rule's change is no problem, so the load goes through with both options off and the
    // change is reported in ruleChanges.
    EXPECT_FALSE(load.Refused()) << Problems(load.problems).toStdString();
    // One fallback moves two buttons, the first on and the fifth off, so it is listed as two
    // changes.
    ASSERT_EQ(load.ruleChanges.size(), 2u);
    EXPECT_EQ(load.ruleChanges[0].key, QStringLiteral("RadioButton1"));
    EXPECT_EQ(load.ruleChanges[0].made, QStringLiteral("1"));
    EXPECT_EQ(load.ruleChanges[1].key, QStringLiteral("RadioButton5"));
    EXPECT_EQ(load.ruleChanges[1].reason.toStdString(),
              "a settings file does not select modes 3 to 5, so mode 1 was sent");
}
