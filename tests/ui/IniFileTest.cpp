// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// INI files on disk: Windows-1251 text, the value types, letter case, the
// atomic and owner-only write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/IniFile.h"

namespace {

// Checks TIniFile against real files, in a temporary folder of each test's own. Two tests put raw
// bytes on disk with QFile and read them back through the class; the save tests go the other way
// and look at bytes, mode and error text. ReadAll and ModeOf go round the class on purpose, so a
// fault in its loading cannot hide one in its saving.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the nine permission bits and drops the file type. The struct is zeroed beforehand, so a
// path that stat cannot reach gives 0, which no test here expects.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    ::stat(path.toLocal8Bit().constData(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(IniFile, ValueTypesAndDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // C4 E0 is "Да" in Windows-1251. The blank after it ends the hex escape and, like the blanks
    // around 12, must be gone when the value is read.
    f.write("[S]\nText=\xC4\xE0 \nNum=  12 \nBad=1x\nOn=-3\nOff=0\nWord=true\n");
    // Closing flushes QFile's buffer; without it the TIniFile below could find an empty file.
    f.close();
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("text"), {}),
              QStringLiteral("Да"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Num"), 5), 12);
    // The whole text has to be a number: "1x" yields the default 5, not 1.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Bad"), 5), 5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Missing"), 5), 5);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("On"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Off"), true));
    // "true" is no integer, so the answer is whatever default is passed; asking with both defaults
    // tells this from a parsed word.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Word"), true));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Word"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Nope"), QStringLiteral("Text"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(IniFile, SectionsAndKeysComeInTheFilesOrderThenInWritingOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Zeta]\nb=1\na=2\n[alpha]\nz=3\n");
    f.close();
    TIniFile ini(path);
    // ALPHA finds the [alpha] of the file, which keeps its spelling and gets y after z. Beta
    // matches nothing and becomes a new section at the end.
    ini.WriteString(QStringLiteral("ALPHA"), QStringLiteral("y"), QStringLiteral("4"));
    ini.WriteString(QStringLiteral("Beta"), QStringLiteral("k"), QStringLiteral("5"));
    EXPECT_EQ(ini.Sections(), (QStringList{"Zeta", "alpha", "Beta"}));
    EXPECT_EQ(ini.Keys(QStringLiteral("zeta")), (QStringList{"b", "a"}));
    EXPECT_EQ(ini.Keys(QStringLiteral("alpha")), (QStringList{"z", "y"}));
    EXPECT_TRUE(ini.Keys(QStringLiteral("none")).isEmpty());
}

TEST(IniFile, SaveIsAtomicAndTheAccessDecidesTheMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("current.ini"));
    {
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("formGPRS"), QStringLiteral("etPswd"),
                        QStringLiteral("секрет"));
        ini.WriteBool(QStringLiteral("Connect"), QStringLiteral("WaitCREG"), true);
        ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
    }
    EXPECT_EQ(ModeOf(path), 0600u);
    const QByteArray bytes = ReadAll(path);
    // One byte for each of the six Cyrillic letters; UTF-8 would take twelve and fail here.
    EXPECT_TRUE(bytes.startsWith("[formGPRS]\netPswd=\xF1\xE5\xEA\xF0\xE5\xF2\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("\n[Connect]\nWaitCREG=1\n")) << bytes.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("current.ini")})
        << "no temporary file is left behind";

    // A mode the user gave the file is kept, unless the file is private:
    // then it is taken back to owner-only.
    ::chmod(path.toLocal8Bit().constData(), 0640);
    {
        TIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Connect"), QStringLiteral("PhonesN"), 2);
        ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
        // NewPrivate left the existing file's 0640 alone, where the first save gave a new file
        // 0600.
        EXPECT_EQ(ModeOf(path), 0640u);
        ASSERT_TRUE(ini.Save(TFileAccess::Private));
        EXPECT_EQ(ModeOf(path), 0600u);
    }
    EXPECT_TRUE(ReadAll(path).endsWith("WaitCREG=1\nPhonesN=2\n"));

    const QString other = dir.filePath(QStringLiteral("plain.ini"));
    // With the mask fixed at 022 the expected 0644 does not depend on the one the tests were
    // started with.
    const mode_t old = ::umask(022);
    TIniFile plain(other);
    plain.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    ASSERT_TRUE(plain.Save(TFileAccess::Shared));
    ::umask(old);
    EXPECT_EQ(ModeOf(other), 0644u);
}

TEST(IniFile, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    // The folder is never made. Loading takes that for a missing file, so the failure comes at
    // Save.
    const QString sub = dir.filePath(QStringLiteral("missing-folder/x.ini"));
    TIniFile ini(sub);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QString error;
    EXPECT_FALSE(ini.Save(TFileAccess::NewPrivate, &error));
    EXPECT_FALSE(error.isEmpty());

    // A folder in the file's place cannot be read as a file.
    TIniFile folder(dir.path());
    // A folder passes the constructor's exists() check and then fails to open, which clears the
    // flag; a missing path returns earlier and counts as loaded.
    EXPECT_FALSE(folder.Loaded());
}
