// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The interface in English beside Russian: the language menu retranslates
// the window, its pages and its dialogs at once and remembers the choice;
// values, selections and the engine's texts stay what they were, and what the
// engine and the saved log get is Russian whatever the screen shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTreeWidget>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/SplashDialog.h"
#include "pages/ControlKinds.h"
#include "pages/PageBase.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "tests/support/QtTestKit.h"
#include "ui/Language.h"
#include "ui/SessionTexts.h"

namespace {

// Holds a whole main window with scripted dialogs and puts Russian back after each test that uses
// it. The tests around it cover the layers in turn: choosing a language from preferences or the
// command line, Qt's own buttons, the translation of the engine's texts, and the window switched
// while it holds data. The rule behind the checks is that a control or log entry keeps its Russian
// source beside the text shown: the screen follows the language, while snapshots for the engine
// and the saved log are built from the source.
struct TLanguageFixture : ::testing::Test {
    TLanguageFixture()
        : window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs) {}
    // The language belongs to the process and not to the window, so without this the next test
    // would start in the language the last one left.
    ~TLanguageFixture() override { t3lang::Apply(QString::fromLatin1(t3lang::Russian)); }

    // Looks on the named page only, not in the whole window. The result is null when the page has
    // no such control of that type.
    template <class T>
    T* On(const char* page, const char* name) {
        return window.Page(QString::fromLatin1(page))->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* Action(const char* name) {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }
    // Joins the visible menu titles with '|' and keeps the '&' marks, so a translation that loses
    // its keyboard shortcut is noticed. Hidden menus are left out.
    QString MenuTitles() {
        QStringList out;
        for (QAction* a : window.menuBar()->actions())
            if (a->isVisible())
                out << a->text();
        return out.join(QLatin1Char('|'));
    }
    QString TreeCaption(int row) {
        return window.findChild<QTreeWidget*>(QStringLiteral("tv1"))->topLevelItem(row)->text(0);
    }
    // The progress line of the splash dialog, read as the user sees it, hence in the language in
    // force.
    QString Panel2() {
        return window.Splash().findChild<QLabel*>(QStringLiteral("Panel2"))->text();
    }

    // Must stay above the window: members are built in the order declared, and the window takes a
    // reference to the dialogs in its constructor. On the way out the window goes first.
    TScriptedDialogs dialogs;
    TformMain window;
};

}  // namespace

TEST(Language, FollowsTheFirstPreferredLanguageItHas) {
    // The preferences are tried in order and the region is ignored. With de-DE, en-US, ru the
    // first is not offered and the second gives English, although Russian is on the list too; with
    // uk-UA, ru-RU, en the answer is Russian for the same reason. No match, or no preference at
    // all, gives Russian.
    const struct {
        QStringList ui;
        const char* language;
    } cases[] = {
        {{QStringLiteral("ru-RU")}, "ru"},
        {{QStringLiteral("en-GB")}, "en"},
        {{QStringLiteral("de-DE"), QStringLiteral("en-US"), QStringLiteral("ru")}, "en"},
        {{QStringLiteral("uk-UA"), QStringLiteral("ru-RU"), QStringLiteral("en")}, "ru"},
        {{QStringLiteral("fr-FR")}, "ru"},
        {{}, "ru"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t3lang::FromUiLanguages(c.ui), QString::fromLatin1(c.language))
            << c.ui.join(',').toStdString();
    // Spaces, case and the region after the underscore are dropped: " EN_us " becomes "en".
    EXPECT_EQ(t3lang::Normalised(QStringLiteral(" EN_us ")), QStringLiteral("en"));
    // A language that is not offered gives an empty string and not a default, so that the caller
    // can tell it from a valid choice.
    EXPECT_EQ(t3lang::Normalised(QStringLiteral("de")), QString());
    EXPECT_EQ(t3lang::Resolve(QStringLiteral("ru")), QStringLiteral("ru"));
}

TEST(Language, CommandLineTakesRuOrEnOnly) {
    const auto en = ParseAppCommandLine(
        {QStringLiteral("t3config"), QStringLiteral("--lang"), QStringLiteral("EN")});
    // The value is normalised on the way in, so capitals are accepted.
    EXPECT_EQ(en.lang, QStringLiteral("en"));
    EXPECT_TRUE(en.error.isEmpty());
    const auto de = ParseAppCommandLine(
        {QStringLiteral("t3config"), QStringLiteral("--lang"), QStringLiteral("de")});
    // An explicit request for another language is an error, whereas a system preference for one
    // quietly falls back to Russian.
    EXPECT_FALSE(de.error.isEmpty());
    EXPECT_TRUE(AppUsage().contains(QStringLiteral("--lang <ru|en>")));
}

// Qt's own boxes and button boxes in the language of the window: a Russian
// box says "ОК" (Qt's Russian leaves it in Latin letters) and "Отмена".
TEST(Language, QtsOwnButtonsSpeakTheLanguageInForce) {
    const struct {
        const char* language;
        const char* ok;
        const char* cancel;
    } cases[] = {{t3lang::Russian, "ОК", "Отмена"}, {t3lang::English, "OK", "Cancel"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(c.language)));
        // Built after the switch and anew for each language, because the box takes its button
        // texts when the buttons are created.
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Ok | QMessageBox::Cancel);
        // The '&' of a keyboard shortcut may or may not be in the text, depending on the platform,
        // so it is removed before comparing.
        EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
                  QString::fromUtf8(c.ok))
            << c.language;
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                  QString::fromUtf8(c.cancel))
            << c.language;
    }
    // This test has no fixture to restore the language, so it does so itself.
    t3lang::Apply(QString::fromLatin1(t3lang::Russian));
}

// Every failure the status bar repeats is one of the engine's texts.
TEST(SessionTexts, FailuresAreEntriesOfTheTable) {
    // The status bar's failures are kept as a list of their own; an entry that is not in the table
    // as well would have no translation.
    const QStringList table = t3text::TableTexts();
    for (const QString& failure : t3text::FailureTexts())
        EXPECT_TRUE(table.contains(failure)) << failure.toStdString();
    // An entry is a time stamp and then the text. The first has a failure after the stamp; the
    // other two, a progress step and a line of modem traffic, must not be taken for one.
    EXPECT_TRUE(t3text::IsFailureLogEntry(
        QStringLiteral("01.02.2024 10:00:00 ОШИБКА! Нет ответа(NO ANSWER)!")));
    EXPECT_FALSE(t3text::IsFailureLogEntry(QStringLiteral("01.02.2024 10:00:00 Проверяем версию")));
    EXPECT_FALSE(t3text::IsFailureLogEntry(QStringLiteral("01.02.2024 10:00:00 #Modem<-: +v")));
}

TEST(SessionTexts, KnownTextsShowInEnglishAndEverythingElseAsItCame) {
    // Shown translates into the language in force when it is called, so the switch comes first.
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::English)));
    // Source and expected text. Numbers, paths and phone numbers pass through, and a text inside
    // another is translated as well, as with the failure after the connection error. A comma does
    // not always separate items: it is part of the file name "/tmp/a, b.txt" and of the page name
    // "Настройка событий, выходов", so such lists cannot simply be split at commas. In the server
    // name message the line end "\r\n" comes out as "\n". The last group must come back unchanged.
    const struct {
        const char* source;
        const char* shown;
    } cases[] = {
        {"Проверяем версию", "Checking the firmware version"},
        {"Набор номера: +79001234567", "Dialling +79001234567"},
        {"Ошибка при подключении: ОШИБКА! Нет ответа(NO ANSWER)!",
         "Connection error: ERROR! No answer (NO ANSWER)!"},
        {"Прочитано 5 из 600, осталось 1 мин 5 сек", "Read 5 of 600, 1 min 5 s left"},
        {"Прочитано 5 из 600", "Read 5 of 600"},
        {"Скачано записей: 600, с неверной КС: 2",
         "Records downloaded: 600, with a bad checksum: 2"},
        {"Скачано записей: 600", "Records downloaded: 600"},
        {"Не получено от приёмника: альманах спутников 3, 7, эфемериды; файл /tmp/a, b.txt "
         "оставлен без изменений",
         "Not received from the receiver: almanac of satellites 3, 7, ephemeris; file /tmp/a, "
         "b.txt left unchanged"},
        {"Загрузка неполная: альманах не всех спутников (нет 3, 7), эфемерид нет",
         "Incomplete load: almanac incomplete (missing 3, 7), no ephemeris"},
        {"файл /tmp/x.txt, строка 4: неверная контрольная сумма кадра",
         "file /tmp/x.txt, line 4: bad frame checksum"},
        {"Ваш модем не поддерживает имя сервера в виде srv.example\r\nЗначение не было записано!!!",
         "Your modem does not support the server name srv.example\nThe value was not written!"},
        // How a read or write of settings ended, with the pages it names.
        {"Чтение настроек прервано: Блок не отвечает\nПрочитаны: Общие, GPRS\nНе прочитаны: "
         "Настройка событий, выходов, Флаги, История, Инженерные номера",
         "Reading the settings stopped: The unit does not answer\nRead: General, GPRS\nNot read: "
         "Events and outputs, Event flags, History, Engineering numbers"},
        {"Запись настроек прервана: Ошибка порта: Unable to read from port. (system error 5: "
         "Input/output error)\nЗаписаны: —\nНе записаны: Общие",
         "Writing the settings stopped: Port error: Unable to read from port. (system error 5: "
         "Input/output error)\nWritten: —\nNot written: General"},
        {"Чтение настроек отменено\nПрочитаны: Общие, Настройка событий, выходов\nНе прочитаны: "
         "Инженерные номера",
         "Reading the settings cancelled\nRead: General, Events and outputs\nNot read: "
         "Engineering numbers"},
        {"1 сут. 2 час. 5 мин.", "1 d 2 h 5 min"},
        {"По смещению", "By distance"},
        {"2 км", "2 km"},
        // Not the engine's: as they came.
        {"#Modem<-: +v", "#Modem<-: +v"},
        {"@Modem->: ответ устройства", "@Modem->: ответ устройства"},
        {"Совсем новый текст", "Совсем новый текст"},
        {"Проверяем версию еще раз", "Проверяем версию еще раз"},
    };
    // The whole text has to match: "Проверяем версию еще раз" begins with an entry of the table
    // but is not one, so no part of it is translated.
    for (const auto& c : cases)
        EXPECT_EQ(t3text::Shown(QString::fromUtf8(c.source)), QString::fromUtf8(c.shown))
            << c.source;
    // The time stamp is kept and only the text behind it is translated.
    EXPECT_EQ(t3text::ShownLogEntry(QStringLiteral("12.01.2024 10:00:00 Несовместимая оболочка")),
              QStringLiteral("12.01.2024 10:00:00 Incompatible firmware shell"));

    // In Russian every text stays exactly as it came, line ends included.
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::Russian)));
    for (const auto& c : cases)
        EXPECT_EQ(t3text::Shown(QString::fromUtf8(c.source)), QString::fromUtf8(c.source))
            << c.source;
}

TEST_F(TLanguageFixture, TheMenuChoiceRetranslatesEverythingAtOnceAndIsRemembered) {
    EXPECT_EQ(MenuTitles(), QStringLiteral("&Файл|&Соединение|&Настройки|П&омощь"));
    auto* objNum = On<QLineEdit>(t3target::PageCommon, "etObjNum");
    auto* holdTime = On<QComboBox>(t3target::PageEvents, "cbTimeBtn");
    auto* fixTime = On<QComboBox>(t3target::PageEvents, "cbActivetime");
    auto* channel = On<QComboBox>(t3target::PageEvents, "cb1");
    // Entered but never written to the unit, which is what puts the asterisk after the page's
    // caption in the tree further down.
    objNum->setText(QStringLiteral("1234"));
    // Item 3 reads "2,5" in Russian and "2.5" in English, so it shows that the text of a choice
    // may change while its index does not.
    holdTime->setCurrentIndex(3);
    channel->setCurrentIndex(1);
    // Taken while the window is still Russian, to be compared with what the engine gets after the
    // switch.
    const QString channelSource = ItemSourceText(channel, 1);
    // Texts that came from the engine: a log entry, the progress line, a
    // cell of the history list.
    window.Queue().PutMemo(t3target::Log, "Несовместимая оболочка", true, true);
    window.Queue().PutText(t3target::SplashStatus, "Проверка оболочки");
    window.Queue().PutListRow(t3target::HistoryList, "0001", {"По времени", "01.01.2024", "ДА"});
    // Updates wait in the queue until it is drained. They have to be on screen before the switch,
    // since the test is about texts already shown being translated.
    window.DrainNow();

    // The checks follow at once, without running the event loop: the switch must be complete when
    // the action returns.
    Action("mnuLangEn")->trigger();

    EXPECT_EQ(t3lang::Current(), QStringLiteral("en"));
    // Read through a separate QSettings object, so the choice has been stored and is not just
    // known to the window.
    EXPECT_EQ(QSettings(window.Paths().WindowsIni(), QSettings::IniFormat)
                  .value(QStringLiteral("Interface/Language"))
                  .toString(),
              QStringLiteral("en"));
    EXPECT_TRUE(Action("mnuLangEn")->isChecked());
    EXPECT_EQ(MenuTitles(), QStringLiteral("&File|&Connection|&Settings|&Help"));
    EXPECT_EQ(Action("tbtnConnect")->toolTip(), QStringLiteral("Connect (Ctrl+C)"));
    EXPECT_EQ(Action("tbtnWriteAll")->text(), QStringLiteral("Write all"));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tarvik-3 configuration tool v.")));
    EXPECT_EQ(TreeCaption(0), QStringLiteral("General *")) << "the object number, not written";
    EXPECT_EQ(TreeCaption(5), QStringLiteral("Engineering numbers"));
    EXPECT_EQ(On<QLabel>(t3target::PageCommon, "lbetObjNum")->text(),
              QStringLiteral("Object number"));
    EXPECT_EQ(objNum->toolTip(), QStringLiteral("Object number")) << "its caption's";
    EXPECT_EQ(On<QGroupBox>(t3target::PageCommon, "gbCommon")->title(), QStringLiteral("General"));
    EXPECT_EQ(fixTime->itemText(0), QStringLiteral("until fixed"));
    EXPECT_EQ(channel->itemText(0), QStringLiteral("Number not used"));
    EXPECT_EQ(Panel2(), QStringLiteral("Checking the firmware shell"));
    auto* list = On<QTreeWidget>(t3target::PageHistory, "lv1");
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Type"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("By time"));
    // The cell keeps the Russian text beside the one shown, which is what makes the way back to
    // Russian possible.
    EXPECT_EQ(ListCellSource(list->topLevelItem(0), 1), QStringLiteral("По времени"));
    EXPECT_TRUE(
        window.Log().toPlainText().endsWith(QStringLiteral(" Incompatible firmware shell")));

    // What was entered and chosen stays; the engine and the saved log get Russian.
    EXPECT_EQ(objNum->text(), QStringLiteral("1234"));
    EXPECT_EQ(holdTime->currentIndex(), 3);
    EXPECT_EQ(holdTime->currentText(), QStringLiteral("2.5"));
    EXPECT_EQ(channel->currentIndex(), 1);
    const TPageSnapshot snapshot = window.CopyPages();
    // The snapshot of the pages is what the engine works from. It gives the source text of the
    // chosen item although the box shows English.
    EXPECT_EQ(snapshot.Text(t3target::PageEvents, "cb1"), channelSource.toStdString());
    EXPECT_EQ(snapshot.Items(t3target::PageEvents, "cb1").front(), "Номер не используется");
    // The same entry as above from the other side: Log() is the widget with the English text,
    // LogText() the text for saving, still in Russian.
    EXPECT_TRUE(window.LogText().endsWith(QStringLiteral(" Несовместимая оболочка")));

    Action("mnuLangRu")->trigger();
    EXPECT_EQ(MenuTitles(), QStringLiteral("&Файл|&Соединение|&Настройки|П&омощь"));
    EXPECT_EQ(On<QLabel>(t3target::PageCommon, "lbetObjNum")->text(),
              QStringLiteral("Номер объекта"));
    EXPECT_EQ(Panel2(), QStringLiteral("Проверка оболочки"));
    // Cells filled before the first switch return to the exact text the engine sent.
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("По времени"));
    EXPECT_EQ(holdTime->currentText(), QStringLiteral("2,5"));
    EXPECT_EQ(objNum->text(), QStringLiteral("1234"));

    // In English again, a default given as the form's item finds its translation.
    Action("mnuLangEn")->trigger();
    // Moved to another item first, so that index 0 afterwards can only come from LoadDefaults.
    fixTime->setCurrentIndex(2);
    window.Page(QString::fromLatin1(t3target::PageEvents))->LoadDefaults();
    EXPECT_EQ(fixTime->currentIndex(), 0);

    Action("mnuLangSystem")->trigger();
    // The word "system" is stored and not the language it leads to, so the choice goes on
    // following the system's setting.
    EXPECT_EQ(QSettings(window.Paths().WindowsIni(), QSettings::IniFormat)
                  .value(QStringLiteral("Interface/Language"))
                  .toString(),
              QStringLiteral("system"));
    // Compared with FromSystem and not with a fixed language, because the answer depends on the
    // machine running the test.
    EXPECT_EQ(t3lang::Current(), t3lang::FromSystem());
}

TEST_F(TLanguageFixture, APageRendersInEnglish) {
    // The fixture has already built the window in Russian, so its existing controls have to be
    // translated here, not just new ones.
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::English)));
    TformIncl* page = window.Page(QString::fromLatin1(t3target::PageEvents));
    window.SelectPage(page);
    window.resize(1100, 720);
    window.show();
    // Lets pending events, such as layout and painting after show(), run before the page is
    // examined.
    QCoreApplication::processEvents();
    // Every caption of the page is English: no Cyrillic is left on it.
    QStringList russian;
    // The range 0x400 to 0x4FF is the Cyrillic block of Unicode; one such character is enough.
    auto cyrillic = [](const QString& s) {
        return std::any_of(s.begin(), s.end(),
                           [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
    };
    // Goes through the widgets at any depth and takes the text by type. The items of a combo box
    // are run together, so a single Russian one marks the box, even if it is not the item shown. A
    // widget of another type has no text here, but its tooltip is still checked.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                text += c->itemText(i);
        if (cyrillic(text) || cyrillic(w->toolTip()))
            russian << w->objectName();
    }
    // The names are collected and compared with an empty list, so a failure prints every control
    // left in Russian at once.
    EXPECT_EQ(russian, QStringList());
    EXPECT_FALSE(page->grab().isNull());
}
