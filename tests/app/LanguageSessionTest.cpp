// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A session in English against the built-in simulated unit: the progress
// line and the messages come in English, while the alarm channel chosen on
// the translated list reaches the unit as the channel it is.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/ConnectDialog.h"
#include "app/MainWindow.h"
#include "app/SplashDialog.h"
#include "pages/ControlKinds.h"
#include "pages/PageBase.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "tests/support/QtTestKit.h"
#include "ui/Language.h"

namespace {

// Checks that a translated screen does not change what the unit is sent. The window connects to
// the simulator, a channel is found by its Russian source text, chosen and written, the box is
// moved to another item, and the page is read back to see the channel return. Commands run on a
// worker and their results reach the controls through a queue, so the page write and the page read
// are followed by a wait for both to be empty.
template <class T>
T* On(TformMain& window, const char* page, const char* name) {
    return window.Page(QString::fromLatin1(page))->findChild<T*>(QString::fromLatin1(name));
}

// Both conditions are needed: the worker can be done with its command while values it has read
// still wait in the queue for the controls.
bool Idle(TformMain& window) {
    return WaitUntil(
        [&] { return window.Worker()->Command.load() == 0 && !window.Queue().HasPending(); },
        30000);
}

// Searches by the source text, so the index found does not depend on the language shown; -1 when
// no item has it.
int ItemOf(const QComboBox* box, const QString& source) {
    for (int i = 0; i < box->count(); ++i)
        if (ItemSourceText(box, i) == source)
            return i;
    return -1;
}

}  // namespace

TEST(LanguageSession, AnEnglishSessionSendsTheChannelChosenOnTheTranslatedList) {
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::English)));
    // A destructor puts Russian back even when an ASSERT leaves the test early, since the language
    // holds for the whole process.
    struct TBack {
        ~TBack() { t3lang::Apply(QString::fromLatin1(t3lang::Russian)); }
    } back;
    TScriptedDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    // The simulator's entry as current.ini and the command line give it.
    window.PresetConnection(QStringLiteral("Симулятор Tarvik-3"), QString(), true, true);
    window.Connect();
    ASSERT_TRUE(window.Connected()) << dialogs.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.Splash().StatusText(), QStringLiteral("Checking the firmware shell"));
    EXPECT_EQ(window.PanelText(t3target::PanelPort), QStringLiteral("Tarvik-3 simulator"));

    auto* channel = On<QComboBox>(window, t3target::PageEvents, "cb1");
    const int voice = ItemOf(channel, QStringLiteral("Голосовой звонок"));
    ASSERT_GE(voice, 0);
    EXPECT_EQ(channel->itemText(voice), QStringLiteral("Voice call"));
    channel->setCurrentIndex(voice);
    On<QLineEdit>(window, t3target::PageEvents, "etPhone1")
        ->setText(QStringLiteral("+79001112233"));
    window.SelectPage(window.Page(QString::fromLatin1(t3target::PageEvents)));
    window.WritePage();
    ASSERT_TRUE(Idle(window));

    // Moves the box off the chosen item, so that finding it again can only be the result of
    // reading the unit.
    channel->setCurrentIndex(0);
    window.ReadPage();
    ASSERT_TRUE(Idle(window));
    EXPECT_EQ(ItemSourceText(channel, channel->currentIndex()), QStringLiteral("Голосовой звонок"));
    EXPECT_EQ(channel->currentText(), QStringLiteral("Voice call"));

    dialogs.Take();
    // Unlike the page commands above, this one is followed until its closing message, which must
    // be in English too.
    window.ReadAll();
    EXPECT_TRUE(WaitUntil(
        [&] { return dialogs.notes.contains(QStringLiteral("message T3config: Settings read.")); },
        60000))
        << dialogs.notes.join(QLatin1Char('\n')).toStdString();
    window.Disconnect();
}
