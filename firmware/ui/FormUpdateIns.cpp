// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ui/FormUpdateIns.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/SessionTexts.h"

namespace {

// The object name lets findChild and style sheets reach the label. The constructor passes no text:
// captions arrive from RetranslateUi or from the rules' calls.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The value labels: bold and larger than the dialog's font.
void Emphasise(QLabel* label, double scale) {
    // Scales the font the label has at this moment, so 10 pt at 1.6 gives 16 pt. A second call on
    // the same label would scale the result again.
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

// A label that keeps its place while hidden, so the dialog does not jump.
void KeepPlace(QWidget* widget) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Black leaves the switch and shares the last return, so a value outside the enumeration is drawn
// black as well. With no default case, a compiler can warn when a new colour is not handled.
QColor ColourOf(TMessageColour colour) {
    switch (colour) {
        case TMessageColour::Green:
            return QColor(0x00, 0x80, 0x00);
        case TMessageColour::Red:
            return QColor(0xFF, 0x00, 0x00);
        case TMessageColour::Black:
            break;
    }
    return QColor(0x00, 0x00, 0x00);
}

}  // namespace

// rules_ receives this object as its form before the body has created a single label or button, so
// it may call the form's setters only once construction is over. CustomizeWindowHint switches off
// the default title-bar buttons and WindowTitleHint brings back the title alone, which is why
// there is no close button.
TformUpdateIns::TformUpdateIns(TUpdateWindow& window, QWidget* mainWindow, TFirmwareImages images,
                               TFlashTiming timing)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowStaysOnTopHint),
      window_(window),
      mainWindow_(mainWindow),
      rules_(*this, std::move(images), timing) {
    setObjectName(QStringLiteral("formUpdateIns"));
    setModal(false);

    Label2 = MakeLabel(this, "Label2");
    lbOldName = MakeLabel(this, "lbOldName");
    Emphasise(lbOldName, 1.6);
    Label1 = MakeLabel(this, "Label1");
    lbNewName = MakeLabel(this, "lbNewName");
    Emphasise(lbNewName, 1.6);
    // ShowOffer hides these two.
    KeepPlace(Label1);
    KeepPlace(lbNewName);

    lbError = MakeLabel(this, "lbError");
    Emphasise(lbError, 1.3);
    lbError->setWordWrap(true);
    lbError->setAlignment(Qt::AlignCenter);
    // Room for two lines is reserved, so a message that wraps once does not resize the dialog. The
    // height is taken after Emphasise, because it has to be that of the enlarged font.
    lbError->setMinimumHeight(lbError->fontMetrics().height() * 2);
    lbNote = MakeLabel(this, "lbNote");
    lbNote->setWordWrap(true);
    lbNote->setAlignment(Qt::AlignCenter);
    lbNote->setVisible(false);

    lbTimeAfterHead = MakeLabel(this, "lbTimeAfterHead");
    lbTimeAfter = MakeLabel(this, "lbTimeAfter");
    lbTimeLostHead = MakeLabel(this, "lbTimeLostHead");
    lbTimeLost = MakeLabel(this, "lbTimeLost");
    for (QLabel* l : {lbTimeAfterHead, lbTimeAfter, lbTimeLostHead, lbTimeLost})
        KeepPlace(l);

    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setFormat(QStringLiteral("%p%"));
    RzProgressBar1->setTextVisible(true);
    // A neutral range until the first SetProgress replaces it with the real number of parts.
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setValue(0);

    btnUpdateVer = new QPushButton(this);
    btnUpdateVer->setObjectName(QStringLiteral("btnUpdateVer"));
    // Qt makes push buttons in a dialog auto-default, and Enter could then press one. Switching it
    // off on both buttons keeps a stray Enter from starting a write.
    btnUpdateVer->setAutoDefault(false);
    btnExit = new QPushButton(this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    // These two captions change while the dialog is in use (SetExitCaption, SetOfferCaption), so
    // they go through t3text and have no fixed tr() line in RetranslateUi.
    t3text::ShowSource(btnExit, QString::fromUtf8(TUpdateDialog::ExitDecline));
    t3text::ShowSource(Label1, QString::fromUtf8(TUpdateDialog::OfferCaption));

    // The controller is asked for at the moment of the click. The dialog outlives sessions, so a
    // pointer captured here could belong to one that has ended.
    connect(btnUpdateVer, &QPushButton::clicked, this,
            [this] { rules_.UpdateClicked(window_.SessionController()); });
    connect(btnExit, &QPushButton::clicked, this, [this] { rules_.ExitClicked(); });

    auto* versions = new QVBoxLayout;
    versions->setSpacing(2);
    versions->addWidget(Label2);
    versions->addWidget(lbOldName);
    versions->addSpacing(8);
    versions->addWidget(Label1);
    versions->addWidget(lbNewName);

    auto* times = new QGridLayout;
    times->addWidget(lbTimeAfterHead, 0, 0);
    times->addWidget(lbTimeAfter, 0, 1);
    times->setColumnStretch(2, 1);
    times->addWidget(lbTimeLostHead, 0, 3);
    times->addWidget(lbTimeLost, 0, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdateVer);
    buttons->addWidget(btnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addSpacing(6);
    layout->addWidget(lbError);
    layout->addWidget(lbNote);
    layout->addLayout(times);
    layout->addWidget(RzProgressBar1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog always takes the size its layout asks for and the user cannot change it. Any
    // label that grows, shrinks or vanishes would therefore resize the window, hence KeepPlace and
    // the minimum widths.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Has to come after all widgets are created, since it uses their pointers unchecked.
    RetranslateUi();
    ShowTimes(false);
    // Wide enough for the longer stage texts on one line.
    setMinimumWidth(fontMetrics().horizontalAdvance(QString(60, QLatin1Char('x'))));
}

// Runs once from the constructor and again at each language change. The widths are worked out here
// too, because they depend on the translated texts.
void TformUpdateIns::RetranslateUi() {
    setWindowTitle(t3text::Shown(TUpdateDialog::Caption));
    Label2->setText(tr("Текущая версия прошивки панели:"));
    lbTimeAfterHead->setText(tr("Времени прошло:"));
    lbTimeLostHead->setText(tr("Времени осталось:"));
    btnUpdateVer->setText(tr("Перепрошить панель"));
    btnUpdateVer->setToolTip(
        tr("Записать предложенную версию прошивки в панель через её загрузчик"));
    t3text::RetranslateShown(this);

    // Both time values get the width of a long sample in the current language, so the dialog does
    // not twitch as the digits change.
    const int timeWidth = lbTimeAfter->fontMetrics().horizontalAdvance(
        t3text::Shown(QStringLiteral("59 мин 59 сек")));
    lbTimeAfter->setMinimumWidth(timeWidth);
    lbTimeLost->setMinimumWidth(timeWidth);
    // The widest of its captions, so the button keeps its size.
    const QFontMetrics metrics = btnExit->fontMetrics();
    // The widest caption plus six average characters for the button's margins: with captions of
    // 70, 50 and 60 pixels and an average of 7, the minimum is 70 + 42 = 112.
    int exitWidth = 0;
    for (const char* caption :
         {TUpdateDialog::ExitDecline, TUpdateDialog::ExitFinish, TUpdateDialog::ExitCancel})
        exitWidth = std::max(exitWidth, metrics.horizontalAdvance(t3text::Shown(caption)));
    btnExit->setMinimumWidth(exitWidth + metrics.averageCharWidth() * 6);
}

// Qt sends LanguageChange when a translator is installed or removed. The base class still gets
// every event.
void TformUpdateIns::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(event);
}

// Shutdown has to run in the body, while the widgets and this class's overrides still exist: a run
// that is being stopped may still need the form, and WaitUntil serves its calls.
TformUpdateIns::~TformUpdateIns() {
    rules_.Shutdown();
}

// The window is told first, so it already counts the dialog as shown when the rules start work.
// The size is settled before centring, because the position is computed from it. CloseDialog is
// the counterpart.
void TformUpdateIns::ShowCentred() {
    window_.UpdateDialogShown(true);
    adjustSize();
    CentreOnMainWindow();
    show();
    raise();
    activateWindow();
}

void TformUpdateIns::Present() {
    ShowCentred();
    // The rules take over only after the dialog is on the screen, with the controller of the
    // present session, which may be null.
    rules_.Shown(window_.SessionController());
}

void TformUpdateIns::PresentService(const std::vector<THexRow>& rows, const QString& fileName,
                                    const TServiceTiming& timing) {
    ShowCentred();
    rules_.ServiceWrite(window_.SessionController(), rows, fileName.toStdString(), timing);
    // The exit button is the only way out of the dialog, so it gets the keyboard focus during a
    // service write.
    btnExit->setFocus();
}

void TformUpdateIns::CentreOnMainWindow() {
    if (!mainWindow_)
        return;
    // Works with the frames, title bars included, because move() places a top-level window by its
    // frame. Without a main window the position is left to the window system.
    QRect frame = frameGeometry();
    frame.moveCenter(mainWindow_->frameGeometry().center());
    move(frame.topLeft());
}

// Leaving through CloseDialog is not affected, since hide() sends no close event.
void TformUpdateIns::closeEvent(QCloseEvent* event) {
    // The title bar has no close button; the window manager may still ask.
    event->ignore();
}

// ---------------------------------------------------------------------------
// The dialog's controls

void TformUpdateIns::SetUnitVersion(const std::string& text) {
    lbOldName->setText(QString::fromStdString(text));
}

void TformUpdateIns::SetOfferedVersion(const std::string& text) {
    lbNewName->setText(QString::fromStdString(text));
}

void TformUpdateIns::ShowOffer(bool shown) {
    Label1->setVisible(shown);
    lbNewName->setVisible(shown);
}

void TformUpdateIns::SetOfferCaption(const std::string& text) {
    t3text::ShowText(Label1, QString::fromStdString(text));
}

void TformUpdateIns::SetNote(const std::string& text) {
    t3text::ShowText(lbNote, QString::fromStdString(text));
    // An empty text hides the note. Unlike the offer and the times it keeps no place, so the
    // dialog grows and shrinks with it.
    lbNote->setVisible(!text.empty());
}

// Text and colour are set together on each call, so a red message cannot pass its colour on to the
// next one.
void TformUpdateIns::SetMessage(const std::string& text, TMessageColour colour) {
    QPalette palette = lbError->palette();
    palette.setColor(QPalette::WindowText, ColourOf(colour));
    lbError->setPalette(palette);
    t3text::ShowText(lbError, QString::fromStdString(text));
}

void TformUpdateIns::ShowTimes(bool shown) {
    for (QLabel* l : {lbTimeAfterHead, lbTimeAfter, lbTimeLostHead, lbTimeLost})
        l->setVisible(shown);
}

void TformUpdateIns::SetElapsed(const std::string& text) {
    t3text::ShowText(lbTimeAfter, QString::fromStdString(text));
}

void TformUpdateIns::SetRemaining(const std::string& text) {
    t3text::ShowText(lbTimeLost, QString::fromStdString(text));
}

// A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum is at least 1.
// QProgressBar ignores a value outside its range, so without the clamp an excess count would leave
// the bar where it was. 30 of 120 shows 25%; 3 of 0 becomes 1 of 1, a full bar.
void TformUpdateIns::SetProgress(int complete, int total) {
    const int maximum = std::max(total, 1);
    RzProgressBar1->setRange(0, maximum);
    RzProgressBar1->setValue(std::clamp(complete, 0, maximum));
}

void TformUpdateIns::ShowUpdateButton(bool shown) {
    btnUpdateVer->setVisible(shown);
}

void TformUpdateIns::EnableUpdateButton(bool enabled) {
    btnUpdateVer->setEnabled(enabled);
}

void TformUpdateIns::FocusUpdateButton() {
    btnUpdateVer->setFocus();
}

void TformUpdateIns::EnableExitButton(bool enabled) {
    btnExit->setEnabled(enabled);
}

void TformUpdateIns::SetExitCaption(const std::string& caption) {
    t3text::ShowText(btnExit, QString::fromStdString(caption));
}

// Hides and does not close: closeEvent refuses, and the same object is shown again for the next
// offer.
void TformUpdateIns::CloseDialog() {
    hide();
    window_.UpdateDialogShown(false);
}

// ---------------------------------------------------------------------------
// The main window

TController* TformUpdateIns::SessionController() {
    // Asked anew each time and not stored, since the session can end or be replaced while the
    // dialog lives on.
    return window_.SessionController();
}

void TformUpdateIns::LockMainWindow(bool locked) {
    window_.LockMainWindow(locked);
}

void TformUpdateIns::SetServiceProgress(int complete, int total) {
    window_.SetServiceProgress(complete, total);
}

void TformUpdateIns::LogLine(const std::string& text) {
    // The rules hold their texts as UTF-8 in std::string; the conversion to QString happens at
    // this border.
    window_.LogLine(QString::fromStdString(text));
}

bool TformUpdateIns::RunOnSessionWorker(const std::function<void(TController&)>& task) {
    // A false result means that no worker took the task and it will not run; it is handed to the
    // rules unchanged.
    return window_.RunOnSessionWorker(task);
}

void TformUpdateIns::SetStatusVersion(const std::string& text) {
    window_.SetStatusVersion(QString::fromStdString(text));
}

void TformUpdateIns::StopSessionWorker() {
    // An exception from the window, when the worker cannot be stopped, passes through to the
    // rules.
    window_.StopSessionWorker();
}

void TformUpdateIns::DisconnectSession() {
    window_.DisconnectSession();
}

void TformUpdateIns::PressConnect() {
    window_.PressConnect();
}

// ---------------------------------------------------------------------------
// Threads

void TformUpdateIns::RunOnWindowThread(const std::function<void()>& step) {
    // A blocking queued call to one's own thread would deadlock, so on the window thread the step
    // runs directly.
    if (QThread::currentThread() == thread()) {
        step();
        return;
    }
    // Capturing the step by reference is sound because the caller is blocked until it has run. The
    // window thread must be serving events meanwhile, which is why waiting for a run goes through
    // WaitUntil and not a plain join.
    QMetaObject::invokeMethod(
        this, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

void TformUpdateIns::WaitUntil(const std::function<bool()>& done) {
    if (done())
        return;
    // The flashing thread's calls arrive as posted events: a local loop
    // serves them, and takes no input meanwhile.
    QEventLoop loop;
    QTimer poll;
    // The condition sends no signal, so it is polled: the timer wakes the loop about every 5 ms,
    // and an end that comes 2 ms after one tick is noticed some 3 ms later.
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    // Clicks and keys are held back, not lost, so no button can call into the rules while they
    // wait here. The loop ends only when the condition holds.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
