#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>

#include "app/AboutDialog.h"
#include "app/BuiltinSimulator.h"
#include "app/CompareDialog.h"
#include "app/ConnectDialog.h"
#include "app/FleetWindow.h"
#include "app/Icons.h"
#include "app/MainUpdateSide.h"
#include "app/Progress.h"
#include "app/QtWindowBridge.h"
#include "app/SplashDialog.h"
#include "app/UnitsWindow.h"
#include "app/UnwrittenChanges.h"
#include "app/WindowOutput.h"
#include "app/WindowRecording.h"
#include "firmware/FlashStepCode.h"
#include "firmware/ui/FormUpdateInsertion.h"
#include "link/AtomicFile.h"
#include "link/Cp1251.h"
#include "pages/ControlKinds.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/ScratchPages.h"
#include "pages/SettingsFile.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "session/Targets.h"
#include "ui/DeploymentDefaults.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/Language.h"
#include "ui/PortErrorText.h"
#include "ui/SessionTexts.h"

namespace {

// The page tree: caption and the page it shows (the entry's state index is
// its position here).
struct TTreeEntry {
    const char* caption;
    const char* page;
};
const TTreeEntry TreeEntries[] = {
    {QT_TRANSLATE_NOOP("TformMain", "Общие"), t3target::PageCommon},
    {QT_TRANSLATE_NOOP("TformMain", "GPRS"), t3target::PageGprs},
    {QT_TRANSLATE_NOOP("TformMain", "Настройка событий, выходов"), t3target::PageEvents},
    {QT_TRANSLATE_NOOP("TformMain", "Флаги"), t3target::PageFlags},
    {QT_TRANSLATE_NOOP("TformMain", "История"), t3target::PageHistory},
    {QT_TRANSLATE_NOOP("TformMain", "Инженерные номера"), t3target::PagePhones},
    {QT_TRANSLATE_NOOP("TformMain", "GPS фиксация"), t3target::PageGps},
};

// Status bar panels: initial text, width at the original's font and
// whether the text is centred.
struct TPanel {
    const char* text;
    int width;
    bool centred;
};
const TPanel Panels[TformMain::PanelCount] = {
    {QT_TRANSLATE_NOOP("TformMain", "Com-порт:"), 60, true},
    {QT_TRANSLATE_NOOP("TformMain", "Телефон:"), 80, false},
    {QT_TRANSLATE_NOOP("TformMain", "Версия прошивки:"), 120, true},
    {"", 100, false},
    {"", 200, false},
    {"", 250, false},
};

// The pages the write commands send: only their values can be unwritten.
const char* const WrittenPages[] = {t3target::PageCommon, t3target::PageGprs, t3target::PageEvents,
                                    t3target::PagePhones};

// Whether a label of the page carries the mark of an exchange in `colour`.
bool HasMark(const TformIncl* page, const QColor& colour) {
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->testAttribute(Qt::WA_SetPalette) &&
            label->palette().color(QPalette::WindowText) == colour)
            return true;
    return false;
}

const QString AppCaption = QStringLiteral("T3config");
// windows.ini: the window's own state, kept as every file of the program is
// (link/AtomicFile.h). Its sections and keys.
const QString InterfaceSection = QStringLiteral("Interface");
const QString LanguageKey = QStringLiteral("Language");
const QString FormSection = QStringLiteral("formMain");
const QString FoldersSection = QStringLiteral("Folders");

// Byte values (geometry, splitter states) go in as Base64 text.
QString FromBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}
QByteArray ToBytes(const QString& text) {
    return QByteArray::fromBase64(text.toLatin1());
}

QAction* MakeAction(QObject* parent, const char* name, const QIcon& icon = {},
                    const QKeySequence& shortcut = {}) {
    auto* a = new QAction(icon, QString(), parent);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// The caption, and the tooltip with the shortcut where there is one.
void SetActionText(QAction* a, const QString& text) {
    a->setText(text);
    const QKeySequence shortcut = a->shortcut();
    a->setToolTip(shortcut.isEmpty()
                      ? text
                      : text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                            QLatin1Char(')'));
}

// The lines of the log whose shown text is a translation: the entry as it
// came, for the saved log, on the first of its lines.
class TLogSource : public QTextBlockUserData {
  public:
    TLogSource(QString source, int lines) : Source(std::move(source)), Lines(lines) {}
    const QString Source;
    const int Lines;
};

// The main window's side of the service procedure: the status bar's
// progress bar and the session log.
class TServiceView : public TServiceFlashView {
  public:
    explicit TServiceView(TformMain& window) : window_(window), bar_(window.ServiceProgress()) {}

    void ProgressReset() override { bar_.setValue(0); }
    void ProgressTotal(int parts) override { bar_.setRange(0, std::max(parts, 1)); }
    void ProgressStep() override {
        if (bar_.value() < bar_.maximum())
            bar_.setValue(bar_.value() + 1);
    }
    void ProgressFull() override { bar_.setValue(bar_.maximum()); }
    void LogLine(const std::string& text) override {
        window_.LogLine(QString::fromStdString(text));
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void WaitWithProgress(int totalMs, int stepMs) override {
        ::WaitWithProgress(totalMs, &bar_, stepMs);
    }

  private:
    TformMain& window_;
    QProgressBar& bar_;
};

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

// ---------------------------------------------------------------------------
// Building the window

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
    connect(actExit_, &QAction::triggered, this, &QWidget::close);
    connect(actUnits_, &QAction::triggered, this, &TformMain::ShowUnits);
    connect(actSave_, &QAction::triggered, this, &TformMain::SaveSettings);
    connect(actLoad_, &QAction::triggered, this, &TformMain::LoadSettings);
    connect(actCompare_, &QAction::triggered, this, &TformMain::CompareWithFile);
    connect(actRead_, &QAction::changed, this,
            [this] { actCompare_->setEnabled(actRead_->isEnabled()); });
    connect(actAbout_, &QAction::triggered, this, &TformMain::About);
    connect(actUpdate_, &QAction::triggered, this, &TformMain::UpdateFromFile);
    connect(actFleet_, &QAction::triggered, this, &TformMain::ShowFleet);
    // The worker asks whether Disconnect is enabled from its own thread.
    connect(actDisconnect_, &QAction::changed, this,
            [this] { bridge_->NoteDisconnectEnabled(actDisconnect_->isEnabled()); });
}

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

void TformMain::BuildLanguageMenu() {
    mnuSettings_->addSeparator();
    mnuLanguage_ = mnuSettings_->addMenu(QString());
    mnuLanguage_->setObjectName(QStringLiteral("mnuLanguage"));
    auto* group = new QActionGroup(this);
    auto add = [&](const char* name, const char* choice, const QString& caption) {
        QAction* a = MakeAction(this, name);
        a->setText(caption);
        a->setCheckable(true);
        a->setData(QString::fromLatin1(choice));
        group->addAction(a);
        mnuLanguage_->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, a] { SetLanguageChoice(a->data().toString()); });
        return a;
    };
    actLangSystem_ = add("mnuLangSystem", t3lang::System, QString());
    mnuLanguage_->addSeparator();
    // Each language under its own name, whatever the language in force.
    actLangRu_ = add("mnuLangRu", t3lang::Russian, QStringLiteral("Русский"));
    actLangEn_ = add("mnuLangEn", t3lang::English, QStringLiteral("English"));
    CheckLanguageAction();
}

void TformMain::RetranslateUi() {
    QString title = windowTitle();
    const int update = title.indexOf(QStringLiteral(" (Update: "));
    const QString suffix = update >= 0 ? title.mid(update) : QString();
    setWindowTitle(tr("Программа настройки Tarvik-3 v.") + QCoreApplication::applicationVersion() +
                   suffix);

    SetActionText(actConnect_, tr("Подключиться"));
    SetActionText(actDisconnect_, tr("Отключиться"));
    SetActionText(actRead_, tr("Прочитать настройки с данной страницы"));
    SetActionText(actReadAll_, tr("Прочитать все настройки"));
    SetActionText(actWrite_, tr("Записать настройки с данной страницы"));
    SetActionText(actWriteAll_, tr("Записать все настройки"));
    SetActionText(actDefault_, tr("Настройки по умолчанию на данной странице"));
    SetActionText(actDefaultAll_, tr("Все настройки по умолчанию"));
    SetActionText(actCancel_, tr("Прервать чтение или запись настроек"));
    SetActionText(actExit_, tr("Выход"));
    SetActionText(actUnits_, tr("Блоки…"));
    SetActionText(actSave_, tr("Сохранить"));
    SetActionText(actLoad_, tr("Загрузить"));
    SetActionText(actCompare_, tr("Сравнить с файлом…"));
    SetActionText(actMenuDefault_, tr("Настройки по умолчанию на данной странице"));
    SetActionText(actMenuDefaultAll_, tr("Все настройки по умолчанию"));
    SetActionText(actAbout_, tr("О программе"));
    SetActionText(actUpdate_, tr("Обновить версию прошивки"));
    SetActionText(actFleet_, tr("&Парк…"));

    mnuFile_->setTitle(tr("&Файл"));
    mnuConnection_->setTitle(tr("&Соединение"));
    mnuPanel_->setTitle(tr("&Панель"));
    mnuSettings_->setTitle(tr("&Настройки"));
    mnuHelp_->setTitle(tr("П&омощь"));
    if (mnuLanguage_) {
        mnuLanguage_->setTitle(tr("&Язык"));
        actLangSystem_->setText(tr("Как в системе"));
    }

    btnClearLog_->setText(tr("Очистить"));
    btnClearLog_->setToolTip(tr("Очистить журнал обмена"));
    btnSaveLog_->setText(tr("Сохранить"));
    btnSaveLog_->setToolTip(tr("Сохранить журнал обмена в текстовый файл"));

    for (std::size_t i = 0; i < panels_.size(); ++i)
        if (panelCaption_[i] && panels_[i])
            panels_[i]->setText(Panels[i].text[0] ? tr(Panels[i].text) : QString());

    int captionWidth = 0;
    for (const TTreeEntry& entry : TreeEntries)
        captionWidth =
            std::max(captionWidth, tree_->fontMetrics().horizontalAdvance(tr(entry.caption)));
    // Every caption whole, with the mark of values not written.
    tree_->setMinimumWidth(captionWidth +
                           tree_->fontMetrics().horizontalAdvance(QStringLiteral(" *")) + 24);
    if (tree_->topLevelItemCount() > 0)
        RefreshPageTree();
}

void TformMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && actConnect_) {
        RetranslateUi();
        RetranslateLog();
        CheckLanguageAction();
    }
    QMainWindow::changeEvent(event);
}

QString TformMain::LanguageChoice() const {
    const QString choice =
        TIniFile(paths_.WindowsIni()).ReadString(InterfaceSection, LanguageKey, QString());
    return t3lang::Normalised(choice).isEmpty() ? QString::fromLatin1(t3lang::System)
                                                : t3lang::Normalised(choice);
}

void TformMain::SetLanguageChoice(const QString& choice) {
    const QString normal = t3lang::Normalised(choice);
    const QString kept = normal.isEmpty() ? QString::fromLatin1(t3lang::System) : normal;
    SetWindowsIni(InterfaceSection, {{LanguageKey, kept}});
    t3lang::Apply(t3lang::Resolve(kept));
    CheckLanguageAction();
}

void TformMain::CheckLanguageAction() {
    if (!actLangSystem_)
        return;
    // The remembered choice, unless the command line put another language
    // in force for this run.
    const QString choice = LanguageChoice();
    QAction* checked = actLangSystem_;
    if (t3lang::Resolve(choice) != t3lang::Current())
        checked = t3lang::Current() == QLatin1String(t3lang::English) ? actLangEn_ : actLangRu_;
    else if (choice == QLatin1String(t3lang::Russian))
        checked = actLangRu_;
    else if (choice == QLatin1String(t3lang::English))
        checked = actLangEn_;
    checked->setChecked(true);
}

void TformMain::AppendLog(const QString& text) {
    const QString shown = t3text::ShownLogEntry(text);
    memo_->appendPlainText(shown);
    ShowIfFailure(text);
    if (shown == text && !t3text::IsKnownLogEntry(text))
        return;
    const int lines = static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
    QTextBlock first = memo_->document()->lastBlock();
    for (int i = 1; i < lines && first.previous().isValid(); ++i)
        first = first.previous();
    first.setUserData(new TLogSource(text, lines));
}

void TformMain::ShowIfFailure(const QString& source) {
    // A failure is seen without reading the log, and after its box is gone.
    if (!t3text::IsFailureLogEntry(source))
        return;
    const QString shown = t3text::ShownLogEntry(source);
    SetPanelText(PanelCount - 1, shown.section(QLatin1Char('\n'), 0, 0).trimmed());
    panels_.back()->setToolTip(shown);
}

void TformMain::RetranslateLog() {
    QTextDocument* doc = memo_->document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        const auto* kept = dynamic_cast<const TLogSource*>(b.userData());
        if (!kept)
            continue;
        const QString source = kept->Source;
        QTextBlock last = b;
        for (int i = 1; i < kept->Lines && last.next().isValid(); ++i)
            last = last.next();
        const QString shown = t3text::ShownLogEntry(source);
        QTextCursor cursor(doc);
        cursor.setPosition(b.position());
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        const int first = b.blockNumber();
        cursor.insertText(shown);
        QTextBlock start = doc->findBlockByNumber(first);
        const int lines = static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
        start.setUserData(new TLogSource(source, lines));
        b = start;
        for (int i = 1; i < lines && b.next().isValid(); ++i)
            b = b.next();
    }
}

QString TformMain::LogText() const {
    QStringList lines;
    for (QTextBlock b = memo_->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (const auto* kept = dynamic_cast<const TLogSource*>(b.userData())) {
            lines << kept->Source;
            for (int i = 1; i < kept->Lines && b.next().isValid(); ++i)
                b = b.next();
            continue;
        }
        lines << b.text();
    }
    // An empty memo has one empty block.
    if (lines.size() == 1 && lines.front().isEmpty())
        return {};
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------
// Settings files

void TformMain::LoadCurrentIni() {
    TIniFile ini(paths_.CurrentIni());
    LoadPages(pages_, ini);
    const QString code =
        deployment_->Value(QStringLiteral("Service"), QStringLiteral("AccessCode"));
    const QString given =
        ini.ReadString(QStringLiteral("Update"), QStringLiteral("UpdatePanelVersion"), QString());
    serviceMenu_ = !code.isEmpty() && given == code;  // exact, letter case included
    mnuPanel_->menuAction()->setVisible(serviceMenu_);
    actUpdate_->setVisible(serviceMenu_);
    progress_->setVisible(serviceMenu_);
}

void TformMain::SaveCurrentIni() {
    TAppPaths::MakePrivateDir(QFileInfo(paths_.CurrentIni()).absolutePath());
    TIniFile ini(paths_.CurrentIni());
    CommitEdits(pages_);
    SavePages(pages_, ini);
    QString error;
    // It holds the GPRS passwords.
    if (!ini.Save(TFileAccess::Private, &error))
        LogLine(QStringLiteral("Не удалось сохранить %1: %2").arg(paths_.CurrentIni(), error));
    emit CurrentIniSaved();
}

void TformMain::SetWindowsIni(const QString& section,
                              const std::vector<std::pair<QString, QString>>& values) {
    TAppPaths::MakePrivateDir(QFileInfo(paths_.WindowsIni()).absolutePath());
    TIniFile ini(paths_.WindowsIni());
    for (const auto& [key, value] : values)
        ini.WriteString(section, key, value);
    QString error;
    if (!ini.Save(TFileAccess::Shared, &error))
        LogLine(QStringLiteral("Не удалось сохранить %1: %2").arg(paths_.WindowsIni(), error));
}

void TformMain::SaveWindowState() {
    SetWindowsIni(FormSection,
                  {{QStringLiteral("Geometry"), FromBytes(saveGeometry())},
                   {QStringLiteral("Splitter1"), FromBytes(vertical_->saveState())},
                   {QStringLiteral("Splitter2"), FromBytes(horizontal_->saveState())}});
}

void TformMain::RestoreWindowState() {
    const TIniFile ini(paths_.WindowsIni());
    auto bytes = [&](const char* key) {
        return ToBytes(ini.ReadString(FormSection, QString::fromLatin1(key), QString()));
    };
    if (!restoreGeometry(bytes("Geometry"))) {
        // First start: centred on the desktop.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    vertical_->restoreState(bytes("Splitter1"));
    horizontal_->restoreState(bytes("Splitter2"));
}

QString TformMain::LastFolder(const QString& kind) const {
    const QString folder =
        TIniFile(paths_.WindowsIni()).ReadString(FoldersSection, kind, QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void TformMain::HistoryTrackSaved(const QString& path) {
    recording_->HistoryFileSaved(path);
}

TformUnits& TformMain::UnitsWindow() {
    if (!units_)
        units_ = new TformUnits(*this, dialogs_);
    return *units_;
}

void TformMain::ShowUnits() {
    TformUnits& w = UnitsWindow();
    w.show();
    w.Refresh();
    w.raise();
    w.activateWindow();
}

void TformMain::RememberFolder(const QString& kind, const QString& file) {
    SetWindowsIni(FoldersSection, {{kind, QFileInfo(file).absolutePath()}});
}

void TformMain::SaveSettings() {
    const QString path = dialogs_.SaveFileName(this, tr("Сохранить настройки"),
                                               LastFolder(QStringLiteral("Settings")),
                                               tr("Файл настроек (*.ini)"), QStringLiteral("ini"));
    if (path.isEmpty())
        return;
    RememberFolder(QStringLiteral("Settings"), path);
    CommitEdits(pages_);
    QString error;
    // The error names the file, says why, and that the old file is kept.
    if (!SaveSettingsFile(pages_, path, &error))
        dialogs_.Error(this, t3text::Shown(error), AppCaption);
}

void TformMain::LoadSettings() {
    const QString path = dialogs_.OpenFileName(
        this, tr("Загрузить настройки"), LastFolder(QStringLiteral("Settings")),
        tr("Файл настроек (*.ini)") + QStringLiteral(";;") + tr("Все файлы (*)"));
    if (!path.isEmpty())
        LoadSettingsFile(path);
}

bool TformMain::LoadSettingsFile(const QString& path) {
    RememberFolder(QStringLiteral("Settings"), path);
    const TSettingsFileText text = ReadSettingsFile(path);
    if (!text.ini) {
        dialogs_.Error(this, tr("Не удалось прочитать файл настроек %1: %2").arg(path, text.error),
                       AppCaption);
        return false;
    }
    // An editor left open would later put its text over the loaded value,
    // and the pages' present values stand in for keys the file lacks.
    CommitEdits(pages_);
    // The pages' own rules judge the file, as t3cli's write judges it, on
    // pages no one sees that hold what these hold: a refused file leaves
    // these as they were. The window takes what the pages make of a value,
    // and says so.
    TScratchPages scratch(*deployment_);
    if (controller_)
        SetupPagesForUnit(scratch.Pages(), *controller_);
    TIniFile now{QString()};
    SavePages(pages_, now);
    LoadPages(scratch.Pages(), now);
    TSettingsLoadOptions options;
    options.normalise = true;
    options.fromDefaults = false;
    TSettingsLoad load = LoadSettingsChecked(scratch.Pages(), *text.ini, {}, options);
    load.problems.insert(load.problems.begin(), text.problems.begin(), text.problems.end());
    auto line = [](const QString& section, const QString& key, const QString& rest) {
        return QStringLiteral("[%1]").arg(section) + (key.isEmpty() ? QString() : u' ' + key) +
               rest;
    };
    if (load.Refused()) {
        QStringList lines;
        for (const TValueProblem& p : load.problems) {
            // The passwords are not shown in a box anyone can see.
            const bool secret =
                p.key == QLatin1String("etPswdGPRS") || p.key == QLatin1String("etPswd");
            const QString value =
                secret && !p.value.isEmpty() ? QStringLiteral("********") : p.value;
            lines << line(
                p.section, p.key,
                (p.value.isNull() ? QString() : u'=' + value) + QStringLiteral(": ") + p.reason);
        }
        dialogs_.Error(
            this,
            tr("Файл настроек %1 не загружен, страницы не могут взять эти значения:").arg(path) +
                u'\n' + lines.join(u'\n'),
            AppCaption);
        return false;
    }
    LoadPages(pages_, *text.ini);
    if (!load.normalised.empty()) {
        QStringList lines;
        for (const TFileValueChange& c : load.normalised)
            lines << line(c.section, c.key,
                          QStringLiteral(": \"%1\" → \"%2\"").arg(c.given, c.made.trimmed()));
        dialogs_.Warning(this,
                         tr("Страницы изменили значения из файла настроек %1:").arg(path) + u'\n' +
                             lines.join(u'\n'),
                         AppCaption);
    }
    return true;
}

void TformMain::CompareWithFile() {
    if (!compare_)
        compare_ = new TdlgCompare(*this);
    compare_->ChooseAndCompare();
}

void TformMain::ClearLog() {
    memo_->clear();
}

void TformMain::SaveLog() {
    const QString path =
        dialogs_.SaveFileName(this, tr("Сохранить журнал"), LastFolder(QStringLiteral("Log")),
                              tr("Text Files (*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    RememberFolder(QStringLiteral("Log"), path);
    QString text = LogText();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    const std::string bytes = Utf8ToCp1251(text.toStdString());
    std::string error;
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes, error))
        dialogs_.Error(this, t3text::Shown(error), AppCaption);
}

void TformMain::About() {
    // Made when first asked for: its picture costs the first paint time.
    if (!about_) {
        about_ = new TFormAbout(this);
        applier_->RegisterForm(about_->objectName(), about_);
    }
    dialogs_.Exec(*about_);
}

void TformMain::ShowFleet() {
    if (!fleet_)
        fleet_ = new TformFleet(dialogs_, TformFleet::DefaultCli(), this);
    fleet_->show();
    fleet_->raise();
    fleet_->activateWindow();
}

// ---------------------------------------------------------------------------
// Pages

void TformMain::RegisterOutputForm(QObject* form) {
    if (form)
        applier_->RegisterForm(form->objectName(), form);
}

bool TformMain::PostHistoryDownload(std::shared_ptr<THistoryDownload> download) {
    if (!worker_ || !controller_ || !download)
        return false;
    recording_->HistoryDownloadPosted(download);
    controller_->SetHistoryDownload(std::move(download));
    PostCommand(cmdHistoryDownload);
    return true;
}

void TformMain::CancelHistoryDownload() {
    if (controller_)
        controller_->CancelHistoryDownload();
}

TformIncl* TformMain::Page(const QString& name) const {
    return FindPage(pages_, name);
}

void TformMain::RefreshPageTree() {
    const QSignalBlocker block(tree_);
    tree_->clear();
    for (const TTreeEntry& entry : TreeEntries) {
        TformIncl* page = Page(QString::fromLatin1(entry.page));
        if (!page || !page->ShownInTree())
            continue;
        auto* item = new QTreeWidgetItem(tree_, QStringList{tr(entry.caption)});
        item->setData(0, Qt::UserRole, page->objectName());
    }
    MarkPageTree();
    if (currentPage_ && !currentPage_->ShownInTree())
        currentPage_ = nullptr;
    if (!currentPage_) {
        if (!pages_.empty())
            SelectPage(pages_.front());
        return;
    }
    SelectPage(currentPage_);
}

QString TformMain::PageCaption(const TformIncl* page) const {
    for (const TTreeEntry& entry : TreeEntries)
        if (page && page->objectName() == QLatin1String(entry.page))
            return tr(entry.caption);
    return page ? page->objectName() : QString();
}

void TformMain::MarkPageTree() {
    if (!unwritten_)
        return;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        TformIncl* page = Page(item->data(0, Qt::UserRole).toString());
        const bool changed = page && unwritten_->Changed(page);
        const QString caption = PageCaption(page);
        item->setText(0, changed ? caption + QStringLiteral(" *") : caption);
        item->setToolTip(
            0, changed ? tr("Изменения на этой странице не записаны в устройство") : QString());
    }
}

void TformMain::SelectPage(TformIncl* page) {
    if (!page)
        return;
    host_->setCurrentWidget(page);
    currentPage_ = page;
    const QSignalBlocker block(tree_);
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == page->objectName()) {
            tree_->setCurrentItem(item);
            break;
        }
    }
}

void TformMain::OnTreeSelection() {
    const QList<QTreeWidgetItem*> items = tree_->selectedItems();
    if (items.isEmpty())
        return;
    if (TformIncl* page = Page(items.first()->data(0, Qt::UserRole).toString()))
        SelectPage(page);
}

TPageSnapshot TformMain::CopyPages() const {
    return ::CopyPages(pages_);
}

void TformMain::SetupPages(const TController& controller) {
    // What the set-up changes on a page the user had not changed is no
    // change of the user's.
    const std::vector<TformIncl*> changed = unwritten_->ChangedPages();
    SetupPagesForUnit(pages_, controller);
    unwritten_->SettleAllBut(changed);
    RefreshPageTree();
}

void TformMain::ShowUnitMode(int mode, const std::string& sleepCode) {
    const std::vector<TformIncl*> changed = unwritten_->ChangedPages();
    ShowUnitModeOnPages(pages_, mode, sleepCode);
    unwritten_->SettleAllBut(changed);
}

void TformMain::DefaultsOfPage() {
    if (currentPage_)
        currentPage_->LoadDefaults();
}

void TformMain::DefaultsOfAll() {
    for (TformIncl* page : pages_)
        page->LoadDefaults();
}

// ---------------------------------------------------------------------------
// Session commands

bool TformMain::SessionRunning() const {
    return worker_ != nullptr;
}

void TformMain::PostCommand(std::uint8_t code) {
    if (!worker_ || !controller_)
        return;
    CommitEdits(pages_);
    recording_->CommandPosted(code, controller_->CurrentPage());
    controller_->SetSnapshot(CopyPages());
    worker_->PostCommand(code);
}

void TformMain::ReadPage() {
    if (!SessionRunning() || !currentPage_)
        return;
    // A cell editor left open would put its text over the value read.
    CommitEdits(pages_);
    if (!AskBeforeLeaving(TLeaving::Read, {currentPage_}))
        return;
    currentPage_->ClearValues();
    controller_->SetCurrentPage(currentPage_->objectName().toStdString());
    NotePagesPosted(false, {currentPage_});
    PostCommand(cmdReadPage);
}

void TformMain::WritePage() {
    if (!SessionRunning() || !currentPage_)
        return;
    CommitEdits(pages_);
    currentPage_->ClearMarks();
    controller_->SetCurrentPage(currentPage_->objectName().toStdString());
    NotePagesPosted(true, {currentPage_});
    PostCommand(cmdWritePage);
}

void TformMain::ReadAll() {
    if (!SessionRunning())
        return;
    CommitEdits(pages_);
    if (!AskBeforeLeaving(TLeaving::Read, pages_))
        return;
    for (TformIncl* page : pages_)
        page->ClearValues();
    NotePagesPosted(false, pages_);
    PostCommand(cmdReadAll);
}

void TformMain::WriteAll() {
    if (!SessionRunning())
        return;
    CommitEdits(pages_);
    for (TformIncl* page : pages_)
        page->ClearMarks();
    NotePagesPosted(true, pages_);
    PostCommand(cmdWriteAll);
}

void TformMain::NotePagesPosted(bool write, const std::vector<TformIncl*>& pages) {
    // The command before, if the timer has not yet seen it end.
    CheckPagesDone();
    posted_ = {};
    posted_.active = true;
    posted_.write = write;
    for (TformIncl* page : pages) {
        if (!unwritten_->Tracks(page))
            continue;
        posted_.pages.push_back(page);
        posted_.sent.push_back(write ? TUnwrittenChanges::Values(page) : QStringList());
    }
    unwritten_->Pause();
}

void TformMain::CheckPagesDone() {
    if (!posted_.active)
        return;
    const bool ended = !worker_ || worker_->Finished() || worker_->Terminated();
    if (!ended && worker_->Command.load() != cmdIdle)
        return;
    // What the command queued last (its marks) is on the pages first.
    DrainNow();
    // The pages a write took to their end, by the engine's account: a cancel
    // or a failure may stop it inside a page, and a session that ended under
    // it may have let it finish some first.
    std::vector<std::string> done;
    if (posted_.write && controller_)
        done = controller_->SettingsOutcome().Done;
    for (std::size_t i = 0; i < posted_.pages.size(); ++i) {
        TformIncl* page = posted_.pages[i];
        if (!posted_.write) {
            // A read shows what the unit gave, and nothing where it did not get.
            unwritten_->Settle(page);
            continue;
        }
        const bool taken =
            std::find(done.begin(), done.end(), page->objectName().toStdString()) != done.end();
        // The marks tell that this write reached the page (the account may be
        // of an earlier command) and that the unit took every value; a page
        // not written in full stays marked.
        if (taken && HasMark(page, Qt::blue) && !HasMark(page, Qt::red))
            unwritten_->SettleTo(page, posted_.sent[i]);
    }
    posted_ = {};
    unwritten_->Resume();
}

void TformMain::CancelCommand() {
    if (controller_)
        controller_->CancelSettings();
}

void TformMain::SetSessionCommandsEnabled(bool connected) {
    actConnect_->setEnabled(!connected);
    if (!connected)
        actCancel_->setEnabled(false);
    for (QAction* a : {actDisconnect_, actRead_, actReadAll_, actWrite_, actWriteAll_, actDefault_,
                       actDefaultAll_, actMenuDefault_, actMenuDefaultAll_})
        a->setEnabled(connected);
    bridge_->NoteDisconnectEnabled(actDisconnect_->isEnabled());
}

void TformMain::DisableControls() {
    tree_->setEnabled(false);
    for (QAction* a : {actDisconnect_, actRead_, actWrite_, actReadAll_, actWriteAll_, actUpdate_,
                       actDefault_, actDefaultAll_, actMenuDefault_, actMenuDefaultAll_})
        a->setEnabled(false);
    for (QMenu* m : {mnuFile_, mnuConnection_, mnuSettings_, mnuHelp_, mnuPanel_})
        m->menuAction()->setEnabled(false);
}

void TformMain::EnableControls() {
    tree_->setEnabled(true);
    for (QAction* a : {actDisconnect_, actRead_, actWrite_, actReadAll_, actWriteAll_, actUpdate_,
                       actDefault_, actDefaultAll_, actMenuDefault_, actMenuDefaultAll_})
        a->setEnabled(true);
    for (QMenu* m : {mnuFile_, mnuConnection_, mnuSettings_, mnuHelp_, mnuPanel_})
        m->menuAction()->setEnabled(true);
}

void TformMain::PresetConnection(const QString& port, const QString& phone, bool hasPhone,
                                 bool skipDialog) {
    presetPort_ = port;
    presetPhone_ = phone;
    presetHasPhone_ = hasPhone;
    presetSkipDialog_ = skipDialog;
    presetUsed_ = false;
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

// ---------------------------------------------------------------------------
// Connecting and disconnecting

bool TformMain::OpenLink(const QString& device, const QString& phone, bool waitRegistration) {
    TLinkSettings settings;
    settings.device = device.toStdString();
    settings.phone = phone.toStdString();
    settings.waitRegistration = waitRegistration;
    try {
        link_ = std::make_unique<TSessionLink>(*queue_, *bridge_, settings);
    } catch (const std::exception& e) {
        dialogs_.Error(this, PortOpenMessage(e, device), AppCaption);
        return false;
    }
    controller_ = &link_->Controller();
    worker_ = &link_->Worker();
    return true;
}

void TformMain::FreeLink() {
    worker_ = nullptr;
    controller_ = nullptr;
    link_.reset();
}

void TformMain::WaitForWorker() {
    if (!worker_)
        return;
    if (!worker_->Finished()) {
        // The worker may need the window thread (its window calls) before it
        // ends: wait in an event loop that serves them, but takes no input.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (worker_->Finished())
                loop.quit();
        });
        poll.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker_->WaitFor();
}

void TformMain::Connect() {
    if (worker_ || connecting_ || closing_)
        return;
    connecting_ = true;
    disconnectPending_ = false;

    TAppPaths::MakePrivateDir(QFileInfo(paths_.CurrentIni()).absolutePath());
    TIniFile ini(paths_.CurrentIni());
    TdlgConnect dlg(this);
    dlg.SetDialogs(&dialogs_);
    dlg.EnumComPorts();
    dlg.LoadSettings(ini);
    const bool preset = !presetUsed_ && (!presetPort_.isEmpty() || presetHasPhone_);
    if (preset) {
        if (!presetPort_.isEmpty())
            dlg.SetPortText(presetPort_);
        if (presetHasPhone_)
            dlg.SetPhoneText(presetPhone_);
    }
    bool go = false;
    if (updateSide_ && updateSide_->Finished()) {
        // After an update the unit restarts: reconnect as before, unasked.
        QThread::msleep(100);
        QCoreApplication::processEvents();
        go = true;
    } else if (preset && presetSkipDialog_) {
        go = true;
    } else {
        go = dialogs_.Exec(dlg) == QDialog::Accepted;
    }
    presetUsed_ = true;

    if (go) {
        SetPanelText(PanelCount - 1, QString());
        panels_.back()->setToolTip(QString());
        const QString portText = dlg.PortText();
        const QString phone = dlg.PhoneText();
        QString device = TdlgConnect::DeviceOf(portText);
        bool opened = true;
        const QString replayLog = TdlgConnect::ReplayFileOf(portText);
        if (!replayLog.isEmpty()) {
            QString error;
            opened = simulator_->StartReplay(replayLog, !phone.isEmpty(), &device, &error);
            if (!opened)
                dialogs_.Error(this, tr("Не удалось открыть журнал как блок: %1").arg(error),
                               AppCaption);
        } else if (TdlgConnect::IsSimulator(portText)) {
            TAppPaths::MakePrivateDir(paths_.DataDir());
            QString error;
            opened = simulator_->Start(!phone.isEmpty(), &device, &error);
            if (!opened)
                dialogs_.Error(this, tr("Не удалось запустить симулятор Tarvik-3: %1").arg(error),
                               AppCaption);
        }
        if (opened)
            opened = OpenLink(device, phone, dlg.WaitRegistration());
        if (opened) {
            simulatedSession_ = TdlgConnect::IsSimulator(portText);
            // A log by its file's name: the panel is narrow.
            SetPanelText(t3target::PanelPort,
                         !replayLog.isEmpty()
                             ? TdlgConnect::ReplayEntry(QFileInfo(replayLog).fileName())
                         : TdlgConnect::IsSimulator(portText) ? TdlgConnect::SimulatorEntry()
                                                              : portText);
            SetPanelText(t3target::PanelPhone, phone);
            recording_->Attach(*controller_);
            splash_->Reset();
            link_->Start();
            if (dialogs_.Exec(*splash_) == QDialog::Accepted) {
                connected_ = true;
                SetSessionCommandsEnabled(true);
                recording_->SessionStarted(*controller_, PanelText(t3target::PanelPort), phone);
            } else {
                worker_->Stop();
                WaitForWorker();
                FreeLink();
                // Port and phone stay; a unit the attempt got as far as is
                // not shown as if it were connected.
                for (int panel :
                     {t3target::PanelVersion, t3target::PanelFlash, t3target::PanelImei})
                    ResetPanel(panel);
            }
        }
    }

    dlg.SaveSettings(ini);
    QString error;
    if (!ini.Save(TFileAccess::Private, &error))
        LogLine(QStringLiteral("Не удалось сохранить %1: %2").arg(paths_.CurrentIni(), error));
    connecting_ = false;
    if (disconnectPending_) {
        disconnectPending_ = false;
        Disconnect();
    } else if (connected_) {
        emit SessionStarted();
    }
}

void TformMain::Disconnect() {
    if (connecting_ || ServiceFlashRunning()) {
        // The sequence pressed Disconnect while its progress dialog is open
        // (or the service procedure uses the session): carried out once the
        // dialog has been handled.
        disconnectPending_ = true;
        return;
    }
    if (disconnecting_)
        return;
    disconnecting_ = true;
    std::string endError;
    bool endLineFailure = false;
    if (worker_) {
        worker_->Stop();
        WaitForWorker();
        // The sequences log the modem's errors; a failing port they do not:
        // say in the log what ended the session.
        const std::string error = worker_->ExitError();
        if (!error.empty())
            LogLine(QStringLiteral("Сеанс связи прерван: ") + QString::fromStdString(error));
        endError = error;
        endLineFailure = worker_->LineFailure();
        worker_ = nullptr;
    }
    // What the teardown queued (its own Disconnect press among it) is
    // applied now, while it can only be ignored, not at the next connection.
    DrainNow();
    recording_->SessionEnded(endError, endLineFailure);
    // A read or write the session ended under, or that ended just before it.
    CheckPagesDone();
    FreeLink();
    const bool wasConnected = connected_;
    connected_ = false;
    SetSessionCommandsEnabled(false);
    SetPanelText(t3target::PanelPort, QString());
    SetPanelText(t3target::PanelPhone, QString());
    // The unit is gone: its version, flash and IMEI with it.
    for (int panel : {t3target::PanelVersion, t3target::PanelFlash, t3target::PanelImei})
        ResetPanel(panel);
    disconnecting_ = false;
    if (wasConnected)
        emit SessionEnded();
}

void TformMain::DrainNow() {
    // The registry sees each element just before it is applied.
    while (auto element = queue_->Take()) {
        recording_->Observe(*element);
        applier_->Apply(*element);
    }
}

bool TformMain::SessionLive() const {
    return worker_ && !worker_->Finished() && !worker_->Terminated();
}

void TformMain::DisconnectAsked() {
    // A press the worker queued after an error ends what is already gone,
    // and one during the connection attempt is carried out after it.
    if (!connecting_ && SessionLive() && !AskBeforeLeaving(TLeaving::Disconnect))
        return;
    Disconnect();
}

bool TformMain::AskBeforeLeaving(TLeaving what, const std::vector<TformIncl*>& pages) {
    // The text of an editor still open is a value on the page like any other,
    // and a read or write that has just ended has settled its pages.
    CommitEdits(pages_);
    CheckPagesDone();
    std::vector<TformIncl*> changed;
    for (TformIncl* page : unwritten_->ChangedPages())
        if (what != TLeaving::Read || std::find(pages.begin(), pages.end(), page) != pages.end())
            changed.push_back(page);
    QString unwritten;
    if (!changed.empty()) {
        QStringList names;
        for (const TformIncl* page : changed)
            names << QStringLiteral("«") + PageCaption(page) + QStringLiteral("»");
        unwritten =
            tr("Не записаны в устройство изменения на страницах: %1.").arg(names.join(", "));
    }
    QString question;
    switch (what) {
        case TLeaving::Close:
            // A flashing run has stopped the session's worker, yet stopping
            // it leaves the unit without whole firmware: asked above all.
            if (update_ && update_->Dialog().Rules().Flashing())
                question = tr("Идёт перепрошивка панели. Прервать её и выйти?");
            // Closing stops a fleet run as its stop button does: every line
            // ends its session mid-step.
            else if (fleet_ && fleet_->Running())
                question = tr("Идёт работа с парком. Остановить её и выйти?");
            // Without a session the values stay on the pages and in current.ini.
            else if (!SessionLive())
                return true;
            else
                question = tr("Разорвать соединение и выйти?");
            if (!unwritten.isEmpty())
                question += QStringLiteral("\n\n") + unwritten;
            break;
        case TLeaving::Disconnect:
            if (unwritten.isEmpty())
                return true;
            question = unwritten + QStringLiteral("\n\n") + tr("Отключиться всё равно?");
            break;
        case TLeaving::Read:
            if (unwritten.isEmpty())
                return true;
            question = unwritten + QStringLiteral("\n\n") +
                       tr("Прочитать настройки из устройства вместо них?");
            break;
    }
    return dialogs_.Question(this, question, AppCaption, TDialogs::Yes | TDialogs::No,
                             TDialogs::No) == TDialogs::Yes;
}

void TformMain::CloseUnasked() {
    closeUnasked_ = true;
    close();
}

void TformMain::QuitOnSignal(int signo) {
    auto again = [this, signo] {
        QTimer::singleShot(20, this, [this, signo] { QuitOnSignal(signo); });
    };
    // A box or dialog on the screen is answered as by Esc (the progress
    // dialog of a connection then ends the attempt); what is under way ends
    // before the window closes.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        again();
        return;
    }
    if (connecting_ || disconnecting_ || serviceRunning_) {
        again();
        return;
    }
    CloseUnasked();
    QCoreApplication::exit(128 + signo);
}

bool TformMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && memo_->textCursor().hasSelection()) {
            if (event->type() == QEvent::KeyPress)
                memo_->copy();
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TformMain::LogLine(const QString& text) {
    // Through the queue, so it stays in order with what the worker logged.
    // The window's own lines are Russian like the engine's: the log shows
    // them translated and saves them as they are (ui/SessionTexts.cpp).
    queue_->PutMemo(t3target::Log, text.toStdString(), true, true);
}

void TformMain::OnTimer() {
    timer_->stop();
    DrainNow();
    // A worker that ended on its own (an error ended its loop) queues a
    // Disconnect press only while the button is enabled; when the error came
    // between the busy marks it was not, and the window would stay
    // "connected" to a session that is gone.
    // (A worker stopped on purpose, by the update dialog before it flashes,
    // ended without an error and is not this case.)
    if (connected_ && worker_ && worker_->Finished() && !worker_->ExitError().empty() &&
        !disconnecting_ && !connecting_ && !(updateSide_ && updateSide_->Visible()))
        Disconnect();
    CheckPagesDone();
    if (!closing_)
        timer_->start();
}

void TformMain::closeEvent(QCloseEvent* event) {
    if (connecting_ || serviceRunning_) {
        event->ignore();
        return;
    }
    if (!closing_ && !closeUnasked_ && !AskBeforeLeaving(TLeaving::Close)) {
        event->ignore();
        return;
    }
    if (!closing_) {
        // A flashing run or a service write is stopped and the update dialog
        // put away first, so the teardown below ends the session as usual.
        if (update_)
            update_->Shutdown();
        closing_ = true;
        // Settings first, so they are kept even if the teardown hangs on a
        // dead line.
        SaveCurrentIni();
        if (link_)
            Disconnect();
        SaveWindowState();
    }
    event->accept();
}

// ---------------------------------------------------------------------------
// Firmware update

void TformMain::StopWorker() {
    if (!worker_)
        return;
    worker_->Stop();
    WaitForWorker();
}

void TformMain::NoteUpdateDialogVisible(bool visible) {
    bridge_->NoteUpdateDialogVisible(visible);
}

void TformMain::InstallUpdateDialog(TFirmwareImages images, TFlashTiming timing) {
    if (update_) {
        SetUpdateDialogSide(nullptr);
        update_.reset();
    }
    update_ = std::make_unique<TMainUpdateSide>(*this, std::move(images), timing);
    SetUpdateDialogSide(update_.get());
}

TformUpdateIns* TformMain::UpdateDialog() const {
    return update_ ? &update_->Dialog() : nullptr;
}

void TformMain::UpdateFromFile() {
    insertion_->SetStartFolder(LastFolder(QStringLiteral("Firmware")));
    if (dialogs_.Exec(*insertion_) != QDialog::Accepted)
        return;
    RunServiceFlash(insertion_->Path(), insertion_->GridRows());
}

void TformMain::WaitForWorkerPass() {
    if (!worker_)
        return;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    bool posted = false;
    // A no-op task runs only between the worker's passes; a command posted
    // before it then still runs to its end.
    auto idle = [&] {
        if (worker_->Finished())
            return true;
        if (!posted)
            posted = worker_->PostTask([ran](TController&) { ran->store(true); });
        return ran->load() && worker_->Command.load() == cmdIdle;
    };
    if (idle())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (idle())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool TformMain::ServiceFlashRunning() const {
    return serviceRunning_ || (update_ && update_->Dialog().Rules().ServiceRunning());
}

void TformMain::RunServiceFlash(const QString& path, const std::vector<THexRow>& rows) {
    if (ServiceFlashRunning())
        return;
    progress_->setValue(0);
    if (!controller_)
        return;
    if (path.isEmpty()) {
        // Nothing to write: the procedure's clean-up alone, which ends the session.
        serviceRunning_ = true;
        TServiceView view(*this);
        TServiceFlash(controller_, view, serviceTiming_).CleanUp();
        serviceRunning_ = false;
        if (disconnectPending_) {
            disconnectPending_ = false;
            Disconnect();
        }
        return;
    }
    // Nothing may post to the worker or start another exchange meanwhile:
    // the write runs as a task on the worker once its current pass is over,
    // and the update dialog shows it, with the window locked but answering.
    controller_->PollSuspended.store(true);
    WaitForWorkerPass();
    // After what the worker's last pass queued, its busy marks included.
    DrainNow();
    if (update_) {
        // The dialog shows the file's name; the registry keeps its path.
        update_->NoteServiceFile(path);
        update_->Dialog().PresentService(rows, QFileInfo(path).fileName(), serviceTiming_);
    }
}
