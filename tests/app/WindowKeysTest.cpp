// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window as its user drives it, with real key presses and clicks: Ctrl+C
// in the log, closing while connected, paging the history by key after a
// change of language, the log that follows its newest line, one line per
// answer on a paced line, and values changed on a page and not yet written.
// Sessions run against the stand-in unit on a pty; each connection pays the
// unit's 6 s RTS pulse.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/MainWindow.h"
#include "app/UnwrittenChanges.h"
#include "app/WindowOutput.h"
#include "firmware/ServiceFlash.h"
#include "pages/FormHistory.h"
#include "session/MainThread.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"
#include "ui/Language.h"

namespace {

struct TKeysWindow {
    explicit TKeysWindow(t3sim::Options options = {}, bool gsm = false) : phone(gsm) {
        options.modem = gsm;
        options.dialDelayMs = 200;
        options.latencyMs = 2;
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        if (!sim->Start(&error))
            ADD_FAILURE() << error;
        window = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
        window->resize(1024, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // A connection dialog that Ctrl+C would open answers Cancel.
        dialogs.execHandlers[QStringLiteral("dlgConnect")] = [](QDialog&) {
            return int(QDialog::Rejected);
        };
    }
    ~TKeysWindow() { t3lang::Apply(QString::fromLatin1(t3lang::Russian)); }

    bool Connect() {
        window->PresetConnection(QString::fromStdString(sim->DevicePath()),
                                 phone ? QStringLiteral("+79001234567") : QString(), true, true);
        window->Connect();
        // The progress dialog has gone: keys go to the window again.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window->Connected();
    }
    // Waits until the worker has run what was posted and the window shows it.
    bool Settle() {
        const bool idle = WaitUntil(
            [&] { return window->Worker() && window->Worker()->Command.load() == cmdIdle; }, 60000);
        window->DrainNow();
        QCoreApplication::processEvents();
        return idle;
    }
    bool Sent(const std::string& line) const {
        const auto lines = sim->Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    QAction* Action(const char* name) const {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Clicks the toolbar's button of an action, as the user does.
    void Click(const char* action) {
        QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        QWidget* button = bar->widgetForAction(Action(action));
        ASSERT_NE(button, nullptr) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString TreeCaption(const char* page) const {
        auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("tv1"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String(page))
                return tree->topLevelItem(i)->text(0);
        return {};
    }
    QPlainTextEdit& Log() const { return window->Log(); }
    // The questions asked so far, notes of other boxes left aside.
    QStringList Questions() {
        QStringList out;
        for (const QString& n : dialogs.Take())
            if (n.startsWith(QLatin1String("question ")))
                out << n;
        return out;
    }

    bool phone;
    std::unique_ptr<t3sim::Simulator> sim;
    TScriptedDialogs dialogs;
    std::unique_ptr<TformMain> window;
};

const QString CloseQuestion = QStringLiteral("question T3config: Разорвать соединение и выйти?");

}  // namespace

TEST(WindowKeys, CtrlCCopiesTheLogsSelectionAndConnectsEverywhereElse) {
    TKeysWindow w;
    w.window->LogLine(QStringLiteral("Строка журнала для копирования"));
    w.window->DrainNow();
    QPlainTextEdit& log = w.Log();
    const QKeySequence ctrlC(Qt::CTRL | Qt::Key_C);

    struct TCase {
        const char* what;
        bool selection;
        bool logFocused;
        bool connects;
    };
    const TCase cases[] = {
        {"selection in the log", true, true, false},
        {"the log without a selection", false, true, true},
        {"the focus elsewhere", true, false, true},
    };
    for (const TCase& c : cases) {
        QApplication::clipboard()->clear();
        w.dialogs.Take();
        QTextCursor cursor = log.textCursor();
        cursor.clearSelection();
        if (c.selection) {
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        }
        log.setTextCursor(cursor);
        QWidget* target = &log;
        if (!c.logFocused)
            target = w.window->findChild<QTreeWidget*>(QStringLiteral("tv1"));
        target->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return target->hasFocus(); })) << c.what;
        QTest::keySequence(target, ctrlC);
        QCoreApplication::processEvents();
        const QStringList notes = w.dialogs.Take();
        EXPECT_EQ(notes.contains(QStringLiteral("exec dlgConnect")), c.connects) << c.what;
        if (c.selection && c.logFocused)
            EXPECT_TRUE(QApplication::clipboard()->text().endsWith(
                QStringLiteral("Строка журнала для копирования")))
                << QApplication::clipboard()->text().toStdString();
        else
            EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << c.what;
    }
}

// However the window is closed while a session runs, it asks first; "Нет"
// keeps the session, "Да" ends it as Disconnect does. Unwritten values are
// named in the question.
TEST(WindowKeys, ClosingASessionAsksFirstWhicheverWayItIsClosed) {
    TKeysWindow w;
    ASSERT_TRUE(w.Connect());
    w.window->DrainNow();
    EXPECT_EQ(w.TreeCaption("formCommon"), QStringLiteral("Общие")) << "the set-up is no change";
    // Without an answer of "Да" nothing closes: Ctrl+X, the menu, the window manager.
    w.dialogs.answers = {TDialogs::No, TDialogs::No, TDialogs::No};
    // (In a text field Ctrl+X cuts.)
    auto* tree = w.window->findChild<QTreeWidget*>(QStringLiteral("tv1"));
    tree->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return tree->hasFocus(); }));
    QTest::keySequence(w.window.get(), QKeySequence(Qt::CTRL | Qt::Key_X));
    w.Action("mnuExit")->trigger();
    w.window->close();
    EXPECT_EQ(w.Questions(), (QStringList{CloseQuestion, CloseQuestion, CloseQuestion}));
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_TRUE(w.window->Connected());
    EXPECT_FALSE(w.Sent("CABLE DISCONNECT"));

    auto* objNum = w.window->Page(QStringLiteral("formCommon"))
                       ->findChild<QLineEdit*>(QStringLiteral("etObjNum"));
    objNum->setFocus();
    objNum->selectAll();
    QTest::keyClicks(objNum, QStringLiteral("77"));
    tree->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return tree->hasFocus(); }));
    w.dialogs.answers = {TDialogs::Yes};
    QTest::keySequence(w.window.get(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(w.Questions(),
              QStringList{CloseQuestion + QStringLiteral("\n\nНе записаны в устройство "
                                                         "изменения на страницах: «Общие».")});
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(w.window->Worker(), nullptr);
    EXPECT_TRUE(w.Sent("CABLE DISCONNECT"));
}

// The history is paged by Alt+Left and Alt+Right, also after the language
// changed (a button's new caption replaced its shortcut); a new session
// starts with an empty list; speeds show one decimal.
TEST(WindowKeys, AltArrowsPageTheHistoryAfterALanguageSwitchAndANewSessionStartsEmpty) {
    t3sim::Options options;
    options.history = 100;
    TKeysWindow w(options);
    ASSERT_TRUE(w.Connect());
    auto* page = qobject_cast<TformHistory*>(w.window->Page(QStringLiteral("formHistory")));
    w.window->SelectPage(page);
    w.Click("tbtnRead");
    ASSERT_TRUE(w.Settle());
    auto first = [&] {
        return page->List()->topLevelItemCount() > 0 ? page->List()->topLevelItem(0)->text(0)
                                                     : QString();
    };
    ASSERT_EQ(first(), QStringLiteral("0063"));
    const QRegularExpression oneDecimal(QStringLiteral("^-?\\d+\\.\\d$"));
    for (int i = 0; i < page->List()->topLevelItemCount(); ++i)
        EXPECT_TRUE(oneDecimal.match(page->List()->topLevelItem(i)->text(5)).hasMatch())
            << page->List()->topLevelItem(i)->text(5).toStdString();

    w.window->SetLanguageChoice(QStringLiteral("en"));
    ASSERT_NE(page->findChild<QToolButton*>(QStringLiteral("RzToolButton1"))->text(),
              QStringLiteral("Назад"));
    page->List()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return page->List()->hasFocus(); }));
    // A shortcut presses its button as a click looks, a moment later.
    auto page_by_key = [&](Qt::Key key, const char* button) {
        QSignalSpy pressed(page->findChild<QToolButton*>(QString::fromLatin1(button)),
                           &QToolButton::clicked);
        QTest::keySequence(w.window.get(), QKeySequence(Qt::ALT | key));
        return WaitUntil([&] { return pressed.count() == 1; }) && w.Settle();
    };
    ASSERT_TRUE(page_by_key(Qt::Key_Left, "RzToolButton1"));
    EXPECT_EQ(first(), QStringLiteral("0043")) << "back: the 32 records before";
    ASSERT_TRUE(page_by_key(Qt::Key_Right, "RzToolButton2"));
    EXPECT_EQ(first(), QStringLiteral("0063")) << "forward again";

    w.Click("tbtnDisconnect");
    ASSERT_FALSE(w.window->Connected());
    EXPECT_GT(page->List()->topLevelItemCount(), 0) << "the last session's page stays to be read";
    ASSERT_TRUE(w.Connect());
    EXPECT_TRUE(WaitUntil([&] { return page->List()->topLevelItemCount() == 0; }));
}

// Values changed and not yet written are marked in the page tree until a
// write takes them; reading over them and disconnecting ask first, also
// about a value whose editor is still open.
TEST(WindowKeys, UnwrittenValuesAreMarkedAndReadingOrDisconnectingOverThemAsks) {
    TKeysWindow w;
    ASSERT_TRUE(w.Connect());
    w.window->DrainNow();
    TformIncl* common = w.window->Page(QStringLiteral("formCommon"));
    w.window->SelectPage(common);
    // The page's defaults, then a number of our own.
    w.Click("tbtnDefault");
    auto* objNum = common->findChild<QLineEdit*>(QStringLiteral("etObjNum"));
    objNum->setFocus();
    objNum->selectAll();
    QTest::keyClicks(objNum, QStringLiteral("1234"));
    ASSERT_TRUE(WaitUntil([&] { return w.TreeCaption("formCommon") == "Общие *"; }));
    EXPECT_EQ(w.TreeCaption("formGPRS"), QStringLiteral("GPRS"));
    w.dialogs.Take();

    const QString unwritten =
        QStringLiteral("Не записаны в устройство изменения на страницах: «Общие».");
    // "Нет": nothing is read, nothing is disconnected.
    w.dialogs.answers = {TDialogs::No, TDialogs::No, TDialogs::No};
    w.Click("tbtnRead");
    w.Click("tbtnReadAll");
    w.Click("tbtnDisconnect");
    EXPECT_EQ(w.Questions(),
              (QStringList{QStringLiteral("question T3config: ") + unwritten +
                               QStringLiteral("\n\nПрочитать настройки из устройства вместо них?"),
                           QStringLiteral("question T3config: ") + unwritten +
                               QStringLiteral("\n\nПрочитать настройки из устройства вместо них?"),
                           QStringLiteral("question T3config: ") + unwritten +
                               QStringLiteral("\n\nОтключиться всё равно?")}));
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.window->Connected());
    EXPECT_EQ(objNum->text(), QStringLiteral("1234"));
    EXPECT_FALSE(w.Sent("+object"));

    // Written, the mark goes; the GPRS page read over nothing unwritten asks nothing.
    w.Click("tbtnWrite");
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Sent("+object1234"));
    ASSERT_TRUE(WaitUntil([&] { return w.TreeCaption("formCommon") == "Общие"; }));
    w.window->SelectPage(w.window->Page(QStringLiteral("formGPRS")));
    w.Click("tbtnRead");
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.Questions(), QStringList{});

    // Changed again and read over with "Да": the unit's value, no mark.
    objNum->setText(QStringLiteral("55"));
    w.dialogs.answers = {TDialogs::Yes};
    w.Click("tbtnReadAll");
    EXPECT_EQ(w.Questions().size(), 1);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return w.dialogs.notes.contains(
                QStringLiteral("message T3config: Чтение настроек завершено"));
        },
        60000));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(objNum->text(), QStringLiteral("1234"));
    EXPECT_TRUE(WaitUntil([&] { return w.TreeCaption("formCommon") == "Общие"; }));

    // A number still being typed into the phones grid (its editor open, the
    // toolbar taking no focus) is a change too, and its write clears the mark.
    TformIncl* phones = w.window->Page(QStringLiteral("formPhones"));
    w.window->SelectPage(phones);
    auto* grid = phones->findChild<QTableWidget*>(QStringLiteral("SG1"));
    const QModelIndex first = grid->model()->index(0, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(first));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("112"));
    w.dialogs.answers = {TDialogs::No};
    w.Click("tbtnDisconnect");
    EXPECT_EQ(w.Questions(),
              QStringList{QStringLiteral("question T3config: Не записаны в устройство изменения "
                                         "на страницах: «Инженерные номера».\n\nОтключиться всё "
                                         "равно?")});
    EXPECT_TRUE(w.window->Connected());
    EXPECT_TRUE(WaitUntil([&] { return w.TreeCaption("formPhones") == "Инженерные номера *"; }));
    w.Click("tbtnWrite");
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(WaitUntil([&] { return w.TreeCaption("formPhones") == "Инженерные номера"; }));

    // Disconnecting at once after a write asks nothing: the write has settled its page.
    w.window->SelectPage(common);
    objNum->setText(QStringLiteral("56"));
    w.Click("tbtnWrite");
    ASSERT_TRUE(w.Settle());
    w.Click("tbtnDisconnect");
    EXPECT_EQ(w.Questions(), QStringList{}) << "nothing unwritten";
    EXPECT_FALSE(w.window->Connected());
}

// A write that a cancel stops inside a page leaves that page marked: the
// unit took only some of what it shows. A read that ended just before the
// line dropped has settled every page it read.
TEST(WindowKeys, APageWrittenInPartStaysMarkedAndAReadBeforeTheLineDroppedSettles) {
    TKeysWindow w;
    ASSERT_TRUE(w.Connect());
    w.window->DrainNow();
    TformIncl* common = w.window->Page(QStringLiteral("formCommon"));
    w.window->SelectPage(common);
    w.Click("tbtnDefault");
    common->findChild<QLineEdit*>(QStringLiteral("etObjNum"))->setText(QStringLiteral("4321"));
    ASSERT_TRUE(WaitUntil([&] { return w.TreeCaption("formCommon") == "Общие *"; }));

    // The third value of the page answers late: the cancel lands while it is awaited.
    ASSERT_TRUE(w.sim->AddFault("slow:2000@cmd:longit"));
    w.Click("tbtnWrite");
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto lines = w.sim->Lines();
            return std::any_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("+longit", 0) == 0; });
        },
        60000));
    ASSERT_TRUE(WaitUntil([&] { return w.Action("tbtnCancel")->isEnabled(); }));
    w.Click("tbtnCancel");
    ASSERT_TRUE(w.Settle());
    EXPECT_TRUE(w.Sent("+object4321"));
    EXPECT_TRUE(w.dialogs.notes.contains(QStringLiteral(
        "message T3config: Запись настроек отменена\nЗаписаны: —\nНе записаны: Общие")))
        << w.dialogs.notes.join(QLatin1Char('\n')).toStdString();
    w.dialogs.Take();
    w.dialogs.answers = {TDialogs::No};
    w.Click("tbtnDisconnect");
    EXPECT_EQ(w.Questions(),
              QStringList{QStringLiteral("question T3config: Не записаны в устройство изменения "
                                         "на страницах: «Общие».\n\nОтключиться всё равно?")});

    // Read over it ("Да"); the line drops while the box that says the read
    // is done waits for the user.
    w.dialogs.onMessage = [&](const QString& text) {
        if (text != QStringLiteral("Чтение настроек завершено"))
            return;
        w.sim->Stop();
        EXPECT_TRUE(WaitUntil([&] { return w.window->Worker()->Finished(); }, 30000));
    };
    w.Click("tbtnReadAll");
    ASSERT_TRUE(WaitUntil([&] { return !w.window->Connected(); }, 60000))
        << w.dialogs.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        w.dialogs.notes.contains(QStringLiteral("message T3config: Чтение настроек завершено")));
    for (const char* page : {"formCommon", "formGPRS", "formEvents", "formPhones"})
        EXPECT_TRUE(WaitUntil([&] { return !w.TreeCaption(page).endsWith(QLatin1Char('*')); }))
            << page;
}

// The newest line stays in view, after a long line too, unless the user has
// scrolled up; a failure shows in the status bar as well.
TEST(WindowLog, FollowsItsNewestLineUnlessScrolledUpAndShowsFailuresInTheStatusBar) {
    TKeysWindow w;
    QScrollBar* bar = w.Log().verticalScrollBar();
    // A line at a time, each drain followed by the event loop, as the
    // window's timer applies them.
    auto lines = [&](int n, const QString& text) {
        for (int i = 0; i < n; ++i) {
            w.window->LogLine(text.arg(i));
            w.window->DrainNow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    lines(40, QStringLiteral("строка %1"));
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // GPS data: a line wider than the log brings the horizontal scroll bar.
    lines(1, QStringLiteral("@Modem->: %1") + QString(600, QLatin1Char('A')));
    ASSERT_TRUE(w.Log().horizontalScrollBar()->isVisible());
    lines(10, QStringLiteral("после длинной %1"));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(w.Log().document()->lastBlock().text().endsWith(QStringLiteral("после длинной 9")));

    // Scrolled up by the user: the view stays where it is.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    const int up = bar->value();
    ASSERT_LT(up, bar->maximum());
    lines(10, QStringLiteral("пока листают %1"));
    EXPECT_EQ(bar->value(), up);
    // Back at the end: it follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    lines(10, QStringLiteral("снова %1"));
    EXPECT_EQ(bar->value(), bar->maximum());

    EXPECT_EQ(w.window->PanelText(TformMain::PanelCount - 1), QString());
    w.window->LogLine(QStringLiteral("Сеанс связи прерван: Cannot read device"));
    lines(1, QStringLiteral("обычная строка %1"));
    EXPECT_TRUE(w.window->PanelText(TformMain::PanelCount - 1)
                    .endsWith(QStringLiteral(" Сеанс связи прерван: Cannot read device")));
}

// What ended a read or write of settings, told in its box, and the service
// write's failure lines show in the status bar too, the box's first line
// there and its whole text as the tooltip; a cancel, the user's own, and a
// read done do not.
TEST(WindowLog, FailedReadsWritesAndServiceWritesShowInTheStatusBar) {
    TKeysWindow w;
    TWindowOutput output(*w.window);
    const int panel = TformMain::PanelCount - 1;
    const struct {
        const char* text;
        bool box;           // a message box; else a log line
        const char* shown;  // the panel's text (after the time stamp); null: none
    } cases[] = {
        {"Чтение настроек прервано: Блок не отвечает\nПрочитаны: Общие, GPRS\nНе прочитаны: Флаги",
         true, "Чтение настроек прервано: Блок не отвечает"},
        {"Запись настроек прервана: Ошибка порта: Unable to write\nЗаписаны: —\nНе записаны: Общие",
         true, "Запись настроек прервана: Ошибка порта: Unable to write"},
        {"Чтение настроек отменено\nПрочитаны: Общие\nНе прочитаны: GPRS", true, nullptr},
        {"Чтение настроек завершено", true, nullptr},
        {"Блок не отвечает", false, "Блок не отвечает"},
        {ServiceText::FailedErase, false, ServiceText::FailedErase},
        {ServiceText::Cancelled, false, ServiceText::Cancelled},
        {"ОШИБКА! Прошивка не обновлена! Строка 3 образа не годится для записи, ничего не "
         "отправлено.",
         false,
         "ОШИБКА! Прошивка не обновлена! Строка 3 образа не годится для записи, ничего не "
         "отправлено."},
        {"Запись прошивки начата сначала: прерванная запись была другого образа.", false, nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        w.window->SetPanelText(panel, QString());
        if (c.box) {
            output.ShowMessage(text);
            EXPECT_EQ(w.dialogs.Take(), QStringList{QStringLiteral("message T3config: ") + text});
        } else {
            w.window->LogLine(text);
            w.window->DrainNow();
        }
        const QString shown = w.window->PanelText(panel);
        if (!c.shown) {
            EXPECT_EQ(shown, QString());
            continue;
        }
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.shown))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
        const auto* label =
            w.window->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->toolTip().endsWith(text)) << label->toolTip().toStdString();
    }
}

// A paced line delivers an answer in pieces, its line end first: the log
// still shows each exchange as one line.
TEST(WindowLog, EachAnswerOnAPacedLineIsOneLine) {
    t3sim::Options options;
    options.lineRate = 9600;
    TKeysWindow w(options);
    ASSERT_TRUE(w.Connect());
    w.window->DrainNow();
    int answers = 0;
    for (QTextBlock b = w.Log().document()->firstBlock(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        EXPECT_FALSE(line.trimmed() == QLatin1String("OK")) << "an answer's end on its own line";
        EXPECT_FALSE(line.endsWith(QLatin1String("@Modem->:"))) << line.toStdString();
        if (line.contains(QLatin1String("@Modem->: ")) && line.contains(QLatin1Char('>'))) {
            ++answers;
            EXPECT_TRUE(line.endsWith(QLatin1String(" OK"))) << line.toStdString();
        }
    }
    EXPECT_GE(answers, 4) << w.Log().toPlainText().toStdString();
}
