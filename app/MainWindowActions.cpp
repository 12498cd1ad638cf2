// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The actions, the menus and the toolbar, which of them a session enables,
// and the windows and boxes the menus open.

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>

#include "app/AboutDialog.h"
#include "app/FleetWindow.h"
#include "app/Icons.h"
#include "app/MainWindowShared.h"
#include "app/QtWindowBridge.h"
#include "app/UnitsWindow.h"
#include "pages/OutputApplier.h"
#include "ui/Dialogs.h"

using t3mainwindow::MakeAction;

// Sets up the commands of the main window and decides when each can be used. BuildActions makes
// the shared QAction objects and wires them to their slots. BuildMenus and BuildToolbar only place
// these same objects, so it has to run before both. One enabled state per action then drives its
// menu entry, its button and its shortcut; SetSessionCommandsEnabled, DisableControls and
// EnableControls change that state in bulk. The windows opened from the menus are made on first
// use and kept in members for the next time.
void TformMain::BuildActions() {
    actConnect_ =
        MakeAction(this, "tbtnConnect", t3icons::Connect(), QKeySequence(Qt::CTRL | Qt::Key_C));
    actDisconnect_ = MakeAction(this, "tbtnDisconnect", t3icons::Disconnect(),
                                QKeySequence(Qt::CTRL | Qt::Key_D));
    actRead_ = MakeAction(this, "tbtnRead", t3icons::Read(), QKeySequence(Qt::CTRL | Qt::Key_R));
    actReadAll_ = MakeAction(this, "tbtnReadAll", t3icons::ReadAll(),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    actWrite_ = MakeAction(this, "tbtnWrite", t3icons::Write(), QKeySequence(Qt::CTRL | Qt::Key_W));
    actWriteAll_ = MakeAction(this, "tbtnWriteAll", t3icons::WriteAll(),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    // The toolbar's pair of default actions. The menu has its own pair, actMenuDefault_ and
    // actMenuDefaultAll_, wired to the same slots, so any code that enables or disables one pair
    // has to handle the other too.
    actDefault_ = MakeAction(this, "tbtnDefault", t3icons::Default());
    actDefaultAll_ = MakeAction(this, "tbtnDefaultAll", t3icons::DefaultAll());
    // Enabled by the session while a read or write of settings runs.
    actCancel_ = MakeAction(this, "tbtnCancel", t3icons::Cancel(), QKeySequence(Qt::Key_Escape));
    actCancel_->setEnabled(false);
    actExit_ = MakeAction(this, "mnuExit", {}, QKeySequence(Qt::CTRL | Qt::Key_X));
    actUnits_ = MakeAction(this, "mnuUnits", {}, QKeySequence(Qt::CTRL | Qt::Key_B));
    actSave_ = MakeAction(this, "mnuSave", {}, QKeySequence(Qt::CTRL | Qt::Key_S));
    actLoad_ = MakeAction(this, "mnuLoad", {}, QKeySequence(Qt::CTRL | Qt::Key_L));
    // Offered while the pages can be read: with a session, between commands.
    actCompare_ = MakeAction(this, "mnuCompare", t3icons::Compare(),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    actMenuDefault_ = MakeAction(this, "mnuDefault");
    actMenuDefaultAll_ = MakeAction(this, "mnuDefaultAll");
    actAbout_ = MakeAction(this, "mnuAbout", {}, QKeySequence(Qt::Key_F1));
    actUpdate_ = MakeAction(this, "mnuUpdate");
    actFleet_ = MakeAction(this, "mnuFleet");
    // Stays hidden until LoadCurrentIni finds the matching access code; the mnuPanel_ menu that
    // holds it is hidden and shown with it.
    actUpdate_->setVisible(false);

    connect(actConnect_, &QAction::triggered, this, &TformMain::Connect);
    connect(actDisconnect_, &QAction::triggered, this, &TformMain::DisconnectAsked);
    connect(actRead_, &QAction::triggered, this, &TformMain::ReadPage);
    connect(actReadAll_, &QAction::triggered, this, &TformMain::ReadAll);
    connect(actWrite_, &QAction::triggered, this, &TformMain::WritePage);
    connect(actWriteAll_, &QAction::triggered, this, &TformMain::WriteAll);
    connect(actDefault_, &QAction::triggered, this, &TformMain::DefaultsOfPage);
    connect(actDefaultAll_, &QAction::triggered, this, &TformMain::DefaultsOfAll);
    connect(actCancel_, &QAction::triggered, this, &TformMain::CancelCommand);
    connect(actMenuDefault_, &QAction::triggered, this, &TformMain::DefaultsOfPage);
    connect(actMenuDefaultAll_, &QAction::triggered, this, &TformMain::DefaultsOfAll);
    // Goes through QWidget::close, so leaving by the menu sends the same close event as the
    // window's own close button.
    connect(actExit_, &QAction::triggered, this, &QWidget::close);
    connect(actUnits_, &QAction::triggered, this, &TformMain::ShowUnits);
    connect(actSave_, &QAction::triggered, this, &TformMain::SaveSettings);
    connect(actLoad_, &QAction::triggered, this, &TformMain::LoadSettings);
    connect(actCompare_, &QAction::triggered, this, &TformMain::CompareWithFile);
    // Compare has no place in the enabling lists below: it copies the state of actRead_ through
    // this connection. QAction::changed also fires for a new text or tooltip, which does no harm,
    // since setting the same enabled state again changes nothing.
    connect(actRead_, &QAction::changed, this,
            [this] { actCompare_->setEnabled(actRead_->isEnabled()); });
    connect(actAbout_, &QAction::triggered, this, &TformMain::About);
    connect(actUpdate_, &QAction::triggered, this, &TformMain::UpdateFromFile);
    connect(actFleet_, &QAction::triggered, this, &TformMain::ShowFleet);
    // The worker asks whether Disconnect is enabled from its own thread.
    connect(actDisconnect_, &QAction::changed, this,
            [this] { bridge_->NoteDisconnectEnabled(actDisconnect_->isEnabled()); });
}

// Needs the actions from BuildActions. The menus are added without titles, which RetranslateUi
// fills in, so that a change of language uses the same path as the first start.
void TformMain::BuildMenus() {
    auto menu = [this](const char* name) {
        QMenu* m = menuBar()->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    mnuFile_ = menu("mnuFile");
    mnuFile_->addAction(actUnits_);
    mnuFile_->addSeparator();
    mnuFile_->addAction(actExit_);
    mnuConnection_ = menu("mnuConnection");
    mnuConnection_->addAction(actConnect_);
    mnuConnection_->addAction(actDisconnect_);
    mnuConnection_->addSeparator();
    mnuConnection_->addAction(actFleet_);
    mnuPanel_ = menu("mnuPanel");
    mnuPanel_->addAction(actUpdate_);
    // A menu's entry in the menu bar is its menuAction, so that is what has to be hidden; hiding
    // the QMenu itself would leave the entry in the bar.
    mnuPanel_->menuAction()->setVisible(false);
    mnuSettings_ = menu("mnuSettings");
    mnuSettings_->addAction(actSave_);
    mnuSettings_->addAction(actLoad_);
    mnuSettings_->addAction(actCompare_);
    mnuSettings_->addSeparator();
    mnuSettings_->addAction(actMenuDefault_);
    mnuSettings_->addAction(actMenuDefaultAll_);
    mnuHelp_ = menu("mnuHelp");
    mnuHelp_->addAction(actAbout_);
}

// Places the actions BuildActions made, so it has to run after it. Cancel and Compare sit here as
// the same objects the rest of the window enables and disables, so the buttons need no state of
// their own.
void TformMain::BuildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    bar->addAction(actConnect_);
    bar->addAction(actDisconnect_);
    bar->addSeparator();
    bar->addAction(actRead_);
    bar->addAction(actReadAll_);
    bar->addSeparator();
    bar->addAction(actWrite_);
    bar->addAction(actWriteAll_);
    bar->addAction(actCancel_);
    bar->addAction(actCompare_);
    bar->addSeparator();
    bar->addAction(actDefault_);
    bar->addAction(actDefaultAll_);
    bar->addSeparator();
}

// Switches between the two session states: Connect is available exactly when the commands in the
// list are not. Compare follows by way of actRead_.
void TformMain::SetSessionCommandsEnabled(bool connected) {
    actConnect_->setEnabled(!connected);
    // Only the disconnected case touches Cancel. With a session it is enabled just while settings
    // are read or written, so switching it on here would offer a cancel with nothing to stop.
    if (!connected)
        actCancel_->setEnabled(false);
    for (QAction* a : {actDisconnect_, actRead_, actReadAll_, actWrite_, actWriteAll_, actDefault_,
                       actDefaultAll_, actMenuDefault_, actMenuDefaultAll_})
        a->setEnabled(connected);
    // Told outright because QAction::changed comes only when the state really changes. If the
    // action is already enabled and connected is true, setEnabled emits nothing, and the bridge
    // would not hear of it from the connection made in BuildActions.
    bridge_->NoteDisconnectEnabled(actDisconnect_->isEnabled());
}

// Locks the page tree, the listed actions and the menus in the bar. Connect and Cancel are not
// listed and keep the state they have, while Compare goes off along with actRead_.
void TformMain::DisableControls() {
    tree_->setEnabled(false);
    for (QAction* a : {actDisconnect_, actRead_, actWrite_, actReadAll_, actWriteAll_, actUpdate_,
                       actDefault_, actDefaultAll_, actMenuDefault_, actMenuDefaultAll_})
        a->setEnabled(false);
    for (QMenu* m : {mnuFile_, mnuConnection_, mnuSettings_, mnuHelp_, mnuPanel_})
        m->menuAction()->setEnabled(false);
}

// Switches on the same set that DisableControls switches off. It restores no earlier state: an
// action that was off before the lock is on afterwards, so a caller without a session has to
// follow it with SetSessionCommandsEnabled(false).
void TformMain::EnableControls() {
    tree_->setEnabled(true);
    for (QAction* a : {actDisconnect_, actRead_, actWrite_, actReadAll_, actWriteAll_, actUpdate_,
                       actDefault_, actDefaultAll_, actMenuDefault_, actMenuDefaultAll_})
        a->setEnabled(true);
    for (QMenu* m : {mnuFile_, mnuConnection_, mnuSettings_, mnuHelp_, mnuPanel_})
        m->menuAction()->setEnabled(true);
}

void TformMain::About() {
    // Made when first asked for: its picture costs the first paint time.
    if (!about_) {
        about_ = new TFormAbout(this);
        // Registered in the branch that creates the form, so once for its lifetime, under the
        // object name its constructor has to have set by then.
        applier_->RegisterForm(about_->objectName(), about_);
    }
    dialogs_.Exec(*about_);
}

void TformMain::ShowFleet() {
    if (!fleet_)
        fleet_ = new TformFleet(dialogs_, TformFleet::DefaultCli(), this);
    // show does nothing for a window that is already visible, so raise and activateWindow are what
    // bring an open one back to the front.
    fleet_->show();
    fleet_->raise();
    fleet_->activateWindow();
}

// Makes the window on first use without showing it, so code that only needs the object can have it
// too. The reference is never to a null window.
TformUnits& TformMain::UnitsWindow() {
    if (!units_)
        units_ = new TformUnits(*this, dialogs_);
    return *units_;
}

void TformMain::ShowUnits() {
    TformUnits& w = UnitsWindow();
    w.show();
    // Runs on every opening, because the window is kept between uses and would otherwise come back
    // with what it listed last time.
    w.Refresh();
    w.raise();
    w.activateWindow();
}
