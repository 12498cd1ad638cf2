// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The English translation is complete for the sources as they are: lupdate,
// run on them into a copy of translations/t3config_en.ts, finds no text
// without a translation and no text the file lacks or keeps in vain. Every
// Russian text the engine and the core layers may hand to the window is
// one the translation knows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "ui/Language.h"
#include "ui/SessionTexts.h"

namespace {

const QString SourceDir = QStringLiteral(T3_SOURCE_DIR);
const QString TsFile = SourceDir + QStringLiteral("/translations/t3config_en.ts");

struct TMessage {
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
    QString Key() const { return context + QChar(1) + source + QChar(1) + comment; }
};

std::vector<TMessage> ReadTs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<TMessage> out;
    QXmlStreamReader xml(&file);
    QString context;
    TMessage m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            m = TMessage{context, {}, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            m.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            m.translation = xml.readElementText();
            out.push_back(m);
        }
    }
    return out;
}

// The placeholders of a text, in order of their numbers.
QStringList Placeholders(const QString& text) {
    QStringList out;
    auto it = QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    out.sort();
    return out;
}

}  // namespace

TEST(Translations, LupdateOnTheSourcesFindsEveryTextTranslated) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("t3config_en.ts"));
    ASSERT_TRUE(QFile::copy(TsFile, copy));
    QProcess lupdate;
    lupdate.setWorkingDirectory(SourceDir);
    // As scripts/update-translations runs it.
    lupdate.start(
        QStringLiteral(LUPDATE_PATH),
        {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
         QStringLiteral("-no-obsolete"), QStringLiteral("-source-language"), QStringLiteral("ru"),
         QStringLiteral("-I"), QStringLiteral("."), QStringLiteral("app"), QStringLiteral("pages"),
         QStringLiteral("ui"), QStringLiteral("firmware"), QStringLiteral("-ts"), copy});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const std::vector<TMessage> current = ReadTs(copy);
    const std::vector<TMessage> kept = ReadTs(TsFile);
    ASSERT_GT(current.size(), 300u);
    QStringList untranslated, wrongPlaceholders, wrongAccelerators;
    QSet<QString> currentKeys;
    for (const TMessage& m : current) {
        currentKeys.insert(m.Key());
        if (!m.type.isEmpty() || m.translation.trimmed().isEmpty())
            untranslated << m.context + QStringLiteral(": ") + m.source;
        if (Placeholders(m.source) != Placeholders(m.translation))
            wrongPlaceholders << m.source;
        // A menu's or a label's shortcut letter stays a shortcut letter.
        if (m.source.contains(QRegularExpression(QStringLiteral("&[^ ]"))) !=
            m.translation.contains(QRegularExpression(QStringLiteral("&[^ ]"))))
            wrongAccelerators << m.source;
    }
    EXPECT_EQ(untranslated, QStringList()) << "run scripts/update-translations and translate these";
    EXPECT_EQ(wrongPlaceholders, QStringList());
    EXPECT_EQ(wrongAccelerators, QStringList());
    // The file kept in the repository is the one lupdate makes of the sources.
    QStringList stale;
    for (const TMessage& m : kept)
        if (!currentKeys.contains(m.Key()))
            stale << m.context + QStringLiteral(": ") + m.source;
    EXPECT_EQ(stale, QStringList());
    EXPECT_EQ(kept.size(), current.size());
}

TEST(Translations, TheBuiltInTranslationLoadsAndSwitchesBack) {
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::English)));
    EXPECT_EQ(QCoreApplication::translate("TformMain", "Подключиться"), QStringLiteral("Connect"));
    EXPECT_EQ(QCoreApplication::translate("formCommon", "Номер объекта"),
              QStringLiteral("Object number"));
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::Russian)));
    EXPECT_EQ(QCoreApplication::translate("TformMain", "Подключиться"),
              QStringLiteral("Подключиться"));
    EXPECT_FALSE(t3lang::Apply(QStringLiteral("de")));
}

// Every Russian string literal of the engine and the core layers whose text
// can reach the window is part of a text the translation has; the lines of
// the exchanges and the files' contents are not the window's and are left
// out (cli/ prints to a terminal, in Russian).
TEST(Translations, EveryRussianTextTheEngineShowsIsKnown) {
    QStringList known = t3text::TableTexts();
    for (const TMessage& m : ReadTs(TsFile))
        known << m.source;
    const QStringList files = {
        "session/Controller.cpp",        "session/ControllerCommands.cpp",
        "session/ControllerConnect.cpp", "session/ControllerOrchestration.cpp",
        "session/HistoryDownload.cpp",   "session/MainThread.cpp",
        "session/SettingsOutcome.cpp",   "device/DevTarvik.h",
        "session/PagesGps.cpp",          "session/PageRules.cpp",
        "device/AlmanacFile.cpp",        "device/Convert.cpp",
        "device/HistoryRecord.cpp",      "device/HistoryRow.cpp",
        "device/ParamCodecs.cpp",        "device/ParamCodecs.h",
        "device/DevConstants.h",         "link/ModemWorker.cpp",
        "firmware/BootProtocol.h",       "firmware/ServiceFlash.h",
        "firmware/UpdateRules.h",        "firmware/HexPreview.cpp",
        "link/AtomicFile.cpp",           "export/HistorySheet.cpp",
        "export/TrackFile.cpp",          "export/TrackGeometry.cpp",
    };
    const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList unknown;
    for (const QString& name : files) {
        QFile file(SourceDir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // Comments are not texts.
            const qsizetype comment = line.indexOf(QStringLiteral("//"));
            if (comment >= 0 && line.left(comment).count(QLatin1Char('"')) % 2 == 0)
                line.truncate(comment);
            auto it = literal.globalMatch(line);
            while (it.hasNext()) {
                QString text = it.next().captured(1);
                if (!text.contains(cyrillic))
                    continue;
                text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
                text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                text = text.trimmed();
                const bool found = std::any_of(known.begin(), known.end(),
                                               [&](const QString& k) { return k.contains(text); });
                if (!found)
                    unknown << name + QStringLiteral(": ") + text;
            }
        }
    }
    EXPECT_EQ(unknown, QStringList()) << "add them to ui/SessionTexts.cpp";
}
