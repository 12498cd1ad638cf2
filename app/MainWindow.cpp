// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The window's construction and teardown, its layout and its status bar.
// The rest of TformMain lives by job in MainWindow*.cpp beside this file.

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/BuiltinSimulator.h"
#include "app/Icons.h"
#include "app/MainUpdateSide.h"
#include "app/MainWindowShared.h"
#include "app/QtWindowBridge.h"
#include "app/SplashDialog.h"
#include "app/UnwrittenChanges.h"
#include "app/WindowOutput.h"
#include "app/WindowRecording.h"
#include "firmware/ui/FormUpdateInsertion.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "session/Targets.h"
#include "ui/DeploymentDefaults.h"

using t3mainwindow::Panels;

namespace {

// The pages the write commands send: only their values can be unwritten.
const char* const WrittenPages[] = {t3target::PageCommon, t3target::PageGprs, t3target::PageEvents,
                                    t3target::PagePhones};

}  // namespace

TformMain::TformMain(const TAppPaths& paths, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      paths_(paths),
      dialogs_(dialogs),
      deployment_(
          std::make_unique<TDeploymentDefaults>(paths.InstalledDefaults(), paths.UserDefaults())) {
    setObjectName(QStringLiteral("formMain"));
    setWindowIcon(t3icons::Application());
    resume_.Reset();

    queue_ = std::make_unique<TOutArray>();
    bridge_ = std::make_unique<TQtWindowBridge>(*this);
    output_ = std::make_unique<TWindowOutput>(*this);
    applier_ = std::make_unique<TOutputApplier>(*output_);
    simulator_ = std::make_unique<TBuiltinSimulator>(paths_.DataDir() +
                                                     QStringLiteral("/simulated-unit.state"));
    // A deployment may have the simulated unit play another build or kind,
    // an older Tarvik-3P for instance, to try the update on.
    simulator_->SetUnit(
        deployment_->Value(QStringLiteral("Simulator"), QStringLiteral("Build")).toInt(),
        deployment_->Value(QStringLiteral("Simulator"), QStringLiteral("TypePan")));
    recording_ = std::make_unique<TWindowRecording>(*this, paths_.CurrentIni(), paths_.DataDir(),
                                                    paths_.ConfigDir());

    BuildActions();
    BuildMenus();
    BuildToolbar();
    BuildCentre();
    BuildStatusBar();
    BuildLanguageMenu();
    RetranslateUi();

    splash_ = new TdlgSplash(this);
    applier_->RegisterForm(objectName(), this);
    applier_->RegisterForm(splash_->objectName(), splash_);
    insertion_ = new TformUpdateInsertion(dialogs_, this);
    connect(insertion_, &TformUpdateInsertion::FileChosen, this,
            [this](const QString& file) { RememberFolder(QStringLiteral("Firmware"), file); });

    pages_ = CreatePages(host_);
    for (TformIncl* page : pages_) {
        page->SetHost(this);
        host_->addWidget(page);
        applier_->RegisterForm(page->objectName(), page);
        connect(page, &TformIncl::ShowRequested, this, [this](TformIncl* p) { SelectPage(p); });
    }
    LoadCurrentIni();
    unwritten_ = std::make_unique<TUnwrittenChanges>();
    {
        std::vector<TformIncl*> written;
        for (const char* name : WrittenPages)
            if (TformIncl* page = Page(QString::fromLatin1(name)))
                written.push_back(page);
        unwritten_->Track(written);
    }
    connect(unwritten_.get(), &TUnwrittenChanges::MarksChanged, this, &TformMain::MarkPageTree);
    RefreshPageTree();
    SelectPage(pages_.front());
    tree_->expandAll();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TformMain::OnTimer);
    timer_->start();

    resize(1130, 666);
    RestoreWindowState();
    SetSessionCommandsEnabled(false);
    InstallUpdateDialog(TFirmwareImages::Builtin());
}

TformMain::~TformMain() {
    // A flashing run ends before the session it uses goes.
    if (update_)
        update_->Shutdown();
    if (!closing_) {
        closing_ = true;
        SaveCurrentIni();
        if (link_)
            Disconnect();
    }
    recording_->Finish();
    // Whatever is still queued is not applied: the controls go with the window.
    timer_->stop();
}

TWindowBridge& TformMain::Bridge() {
    return *bridge_;
}

void TformMain::BuildCentre() {
    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("tv1"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &TformMain::OnTreeSelection);

    host_ = new QStackedWidget;
    host_->setObjectName(QStringLiteral("pnlPages"));

    horizontal_ = new QSplitter(Qt::Horizontal);
    horizontal_->setObjectName(QStringLiteral("RzSplitter2"));
    horizontal_->addWidget(tree_);
    horizontal_->addWidget(host_);
    horizontal_->setStretchFactor(0, 16);
    horizontal_->setStretchFactor(1, 84);
    horizontal_->setSizes({230, 900});

    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Bounded so that a session left running for days cannot eat the memory.
    memo_->setMaximumBlockCount(200000);
    // Ctrl+C on a selection copies it (the window's Ctrl+C connects).
    memo_->installEventFilter(this);
    // The newest line stays in view unless the user scrolled up: a view at
    // the end when the range grows (a new line, or the horizontal scroll bar
    // a long line brings a layout later) goes to the new end.
    QScrollBar* follow = memo_->verticalScrollBar();
    connect(follow, &QScrollBar::rangeChanged, this, [this, follow](int, int max) {
        if (follow->value() >= logEnd_)
            follow->setValue(max);
        logEnd_ = max;
    });
    QPalette pal = memo_->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    memo_->setPalette(pal);

    btnClearLog_ = new QPushButton;
    btnClearLog_->setObjectName(QStringLiteral("btnClearLog"));
    connect(btnClearLog_, &QPushButton::clicked, this, &TformMain::ClearLog);
    btnSaveLog_ = new QPushButton;
    btnSaveLog_->setObjectName(QStringLiteral("btnSaveLog"));
    connect(btnSaveLog_, &QPushButton::clicked, this, &TformMain::SaveLog);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnClearLog_);
    buttons->addWidget(btnSaveLog_);
    buttons->addStretch();

    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("pnlLog"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(memo_, 1);
    bottomLayout->addLayout(buttons);

    vertical_ = new QSplitter(Qt::Vertical);
    vertical_->setObjectName(QStringLiteral("RzSplitter1"));
    vertical_->addWidget(horizontal_);
    vertical_->addWidget(bottom);
    vertical_->setStretchFactor(0, 80);
    vertical_->setStretchFactor(1, 20);
    vertical_->setSizes({530, 130});
    setCentralWidget(vertical_);
}

void TformMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    const double scale = fontMetrics().averageCharWidth() / 5.0;  // the original's 8-point font
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel;
        panelCaption_[static_cast<std::size_t>(i)] = true;
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setProperty("kind", QStringLiteral("pane"));
        label->setMinimumWidth(static_cast<int>(Panels[i].width * scale));
        label->setAlignment((Panels[i].centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignVCenter);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panels_[static_cast<std::size_t>(i)] = label;
        bridge_->NotePanelText(i, Panels[i].text);
        if (i < PanelCount - 1) {
            bar->addWidget(label);
        } else {
            // The last panel carries the service progress bar.
            auto* holder = new QWidget;
            auto* l = new QHBoxLayout(holder);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(label);
            progress_ = new QProgressBar;
            progress_->setObjectName(QStringLiteral("RzProgressBar1"));
            progress_->setFormat(QStringLiteral("%p%"));
            progress_->setValue(0);
            progress_->setVisible(false);
            l->addWidget(progress_, 1);
            // The last panel takes the room the others leave: it never
            // pushes them narrower than their texts.
            label->setMinimumWidth(0);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            holder->setMinimumWidth(static_cast<int>(Panels[i].width * scale / 3));
            bar->addWidget(holder, 1);
        }
    }
}

QString TformMain::PanelText(int panel) const {
    if (panel < 0 || panel >= PanelCount)
        return {};
    return panels_[static_cast<std::size_t>(panel)]->text();
}

void TformMain::ResetPanel(int panel) {
    if (panel < 0 || panel >= PanelCount)
        return;
    const auto i = static_cast<std::size_t>(panel);
    const char* caption = Panels[i].text;
    SetPanelText(panel, caption[0] ? tr(caption) : QString());
    panelCaption_[i] = true;
}

void TformMain::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= PanelCount)
        return;
    QLabel* label = panels_[static_cast<std::size_t>(panel)];
    label->setText(text);
    if (panel < PanelCount - 1) {
        // Wide enough for its text (a port's description, the IMEI), up to
        // a limit; the tooltip has it whole.
        const double scale = fontMetrics().averageCharWidth() / 5.0;
        const int design = static_cast<int>(Panels[panel].width * scale);
        const int needed = label->fontMetrics().horizontalAdvance(text) +
                           label->fontMetrics().averageCharWidth() * 2;
        const int limit = label->fontMetrics().averageCharWidth() * 48;
        label->setMinimumWidth(std::max(design, std::min(needed, limit)));
        label->setToolTip(needed > limit ? text : QString());
    }
    panelCaption_[static_cast<std::size_t>(panel)] = false;
    bridge_->NotePanelText(panel, text.toStdString());
}
