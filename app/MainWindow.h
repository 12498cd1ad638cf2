// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "firmware/FirmwareImages.h"
#include "firmware/HexPreview.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateThread.h"
#include "pages/PageHost.h"
#include "session/PageSnapshot.h"
#include "session/WindowBridge.h"
#include "ui/AppPaths.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TBuiltinSimulator;
class TController;
class TDeploymentDefaults;
class TdlgCompare;
class TFormAbout;
class TformFleet;
class TMainThread;
class TMainUpdateSide;
class TOutArray;
class TOutputApplier;
class TWindowOutput;
class TWindowRecording;
class TformUnits;
class TQtWindowBridge;
class TSessionLink;
class TUnwrittenChanges;
class TdlgConnect;
class TdlgSplash;
class TformIncl;
class TformUpdateIns;
class TformUpdateInsertion;

// What the update dialog tells the window (the firmware side plugs in here).
class TUpdateDialogSide {
  public:
    virtual ~TUpdateDialogSide() = default;
    virtual void Reset() = 0;
    virtual bool Offer(const TController& controller) = 0;
    virtual bool Visible() const = 0;
    // An update run finished: the next Connect reconnects without the dialog.
    virtual bool Finished() const = 0;
};

// The main window: owns the output queue, the pages, the log and the status
// bar for the whole run, and one connection at a time (port worker, modem
// engine, controller, worker thread).
class TformMain : public QMainWindow, public TPageHost {
    Q_OBJECT

  public:
    static constexpr int PanelCount = 6;

    TformMain(const TAppPaths& paths, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TformMain() override;

    // ---- commands (window thread) ----
    void Connect();
    void Disconnect();
    void ReadPage();
    void WritePage();
    void ReadAll();
    void WriteAll();
    // Stops the read or write of settings in progress before its next
    // exchange; the session goes on.
    void CancelCommand();
    void DefaultsOfPage();
    void DefaultsOfAll();
    void SaveSettings();
    void LoadSettings();
    // "Сравнить с файлом…": the pages as read from the unit beside a
    // settings file (app/CompareDialog.h).
    void CompareWithFile();
    TdlgCompare* CompareDialog() const { return compare_; }
    // The settings file into the pages, checked as LoadSettings checks the
    // file the dialog gives; false when it was refused (the box says why).
    bool LoadSettingsFile(const QString& path);
    void ClearLog();
    void SaveLog();
    void About();
    // "Парк": fleet runs and their reports, in a window of their own.
    void ShowFleet();
    void SelectPage(TformIncl* page);
    // The language menu's choice ("system", "ru" or "en"): in force at once
    // and remembered in windows.ini for the next start.
    void SetLanguageChoice(const QString& choice);
    // The remembered choice ("system" when none is).
    QString LanguageChoice() const;

    // What may be given up by going on.
    enum class TLeaving {
        Close,       // the session, and values not written, by closing the window
        Disconnect,  // values not written, by disconnecting
        Read,        // values not written on the pages to be read
    };
    // The one place that asks before the session or values on the pages not
    // yet written to the unit are given up: closing while a session runs
    // asks "Разорвать соединение и выйти?", and while a flashing run or a
    // service write runs "Идёт перепрошивка панели. Прервать её и выйти?"
    // ("Да" stops it before the session ends); disconnecting and reading over
    // unwritten values name the pages that hold them. Every question
    // defaults to "Нет". True to go on (also when there is nothing to ask).
    bool AskBeforeLeaving(TLeaving what, const std::vector<TformIncl*>& pages = {});
    // Closes the window without asking, tearing the session down as closing
    // does (a termination signal, the end of a screenshot run).
    void CloseUnasked();
    // A termination signal: whatever box or dialog is open is answered as by
    // Esc, what is under way (a connection attempt) ends, then the window
    // closes without asking and the program exits with 128 + the signal.
    void QuitOnSignal(int signo);
    // Pages with values not yet written to the unit (marked "*" in the tree).
    TUnwrittenChanges& Unwritten() { return *unwritten_; }

    // For the update dialog.
    void DisableControls();
    void EnableControls();
    // Stops the worker and waits until it has ended, serving its window
    // calls; the session's link stays up while the update dialog is shown.
    void StopWorker();
    // Tells the worker whether the update dialog is on the screen.
    void NoteUpdateDialogVisible(bool visible);
    // Replaces the update dialog (the built-in images by default).
    void InstallUpdateDialog(TFirmwareImages images, TFlashTiming timing = {});
    TformUpdateIns* UpdateDialog() const;

    // The hidden service menu's command: the firmware file dialog, then the
    // service procedure with the file's rows.
    void UpdateFromFile();
    // The service procedure, as after the file dialog: the write runs on the
    // session's worker, shown in the update dialog; without a path only the
    // clean-up runs, which ends the session.
    void RunServiceFlash(const QString& path, const std::vector<THexRow>& rows);
    bool ServiceFlashRunning() const;
    // The session is with the built-in simulated unit ("Симулятор Tarvik-3").
    bool SimulatedSession() const { return simulatedSession_; }
    TformUpdateInsertion& UpdateInsertion() { return *insertion_; }
    void SetServiceTiming(const TServiceTiming& timing) { serviceTiming_ = timing; }

    // Values for the connection dialog given on the command line; with
    // `skipDialog` Connect uses them without showing it.
    void PresetConnection(const QString& port, const QString& phone, bool hasPhone,
                          bool skipDialog);

    // ---- TPageHost ----
    bool SessionRunning() const override;
    void PostCommand(std::uint8_t code) override;
    TformIncl* Page(const QString& name) const override;
    TDialogs& Dialogs() override { return dialogs_; }
    const TDeploymentDefaults& Deployment() const override { return *deployment_; }
    void RegisterOutputForm(QObject* form) override;
    QString CurrentIniPath() const override { return paths_.CurrentIni(); }
    bool PostHistoryDownload(std::shared_ptr<THistoryDownload> download) override;
    void CancelHistoryDownload() override;
    QString LastFolder(const QString& kind) const override;
    void RememberFolder(const QString& kind, const QString& file) override;
    void HistoryTrackSaved(const QString& path) override;

    // The unit registry: what the sessions of this window record, and the
    // "Блоки" window that shows it.
    TWindowRecording& Recording() { return *recording_; }
    TformUnits& UnitsWindow();
    void ShowUnits();

    // ---- for the output queue, the bridge and tests ----
    TOutArray& Queue() { return *queue_; }
    TOutputApplier& Applier() { return *applier_; }
    TWindowBridge& Bridge();
    // Applies everything queued now (the timer's drain, run at once).
    void DrainNow();
    // A line with a time stamp in the log memo, after what is queued.
    void LogLine(const QString& text);
    // One entry of the session log as it came (the applier's): shown in the
    // language of the interface, kept as it came for the saved log.
    void AppendLog(const QString& text);
    // A failure the engine reports, in a log entry or a message box, is
    // repeated at the right of the status bar (its first line; the whole
    // text as the tooltip). Anything else leaves the panel as it is.
    void ShowIfFailure(const QString& source);
    // The log as "Сохранить" writes it: every entry as it came, untranslated.
    QString LogText() const;
    // Every page's controls, as the worker may read them.
    TPageSnapshot CopyPages() const;
    const std::vector<TformIncl*>& Pages() const { return pages_; }
    TformIncl* CurrentPage() const { return currentPage_; }
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    // The panel's text as at start ("Версия прошивки:", or empty).
    void ResetPanel(int panel);
    bool Connected() const { return connected_; }
    TController* Controller() const { return controller_; }
    TMainThread* Worker() const { return worker_; }
    TFlashResume& FlashResume() { return resume_; }
    TdlgSplash& Splash() { return *splash_; }
    QPlainTextEdit& Log() { return *memo_; }
    const TAppPaths& Paths() const { return paths_; }
    void SetUpdateDialogSide(TUpdateDialogSide* side) { updateSide_ = side; }
    TUpdateDialogSide* UpdateDialogSide() const { return updateSide_; }
    // The service access code (a deployment setting) matched current.ini.
    bool ServiceMenuShown() const { return serviceMenu_; }
    QProgressBar& ServiceProgress() { return *progress_; }
    // Rebuilds the page tree from the pages that want an entry now.
    void RefreshPageTree();

    // Window calls of the worker (the bridge runs them here, after draining).
    void SetupPages(const TController& controller);
    void ShowUnitMode(int mode, const std::string& sleepCode);

  signals:
    // The progress dialog closed with OK: the session is up.
    void SessionStarted();
    // The window is back to the disconnected state.
    void SessionEnded();
    // current.ini has been written (at close, before the teardown).
    void CurrentIniSaved();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Ctrl+C copies the log's selection instead of connecting.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildActions();
    void BuildMenus();
    void BuildToolbar();
    void BuildCentre();
    void BuildStatusBar();
    void BuildLanguageMenu();
    // Every caption of the window in the language in force.
    void RetranslateUi();
    void CheckLanguageAction();
    // The log's entries that are the engine's texts, shown anew.
    void RetranslateLog();
    void LoadCurrentIni();
    void SaveCurrentIni();
    void SaveWindowState();
    // Sets values of one section of windows.ini and saves it.
    void SetWindowsIni(const QString& section,
                       const std::vector<std::pair<QString, QString>>& values);
    void RestoreWindowState();
    void SetSessionCommandsEnabled(bool connected);
    bool OpenLink(const QString& device, const QString& phone, bool waitRegistration);
    void FreeLink();
    // Waits for the worker to end, serving its window calls meanwhile.
    void WaitForWorker();
    // Waits until the worker has finished its current pass (an exchange or
    // a command) and sits idle; serves its window calls meanwhile.
    void WaitForWorkerPass();
    void OnTimer();
    void OnTreeSelection();
    // Disconnect as the user asks for it (button, menu, Ctrl+D).
    void DisconnectAsked();
    // A live session: the worker runs and no error has ended it.
    bool SessionLive() const;
    // The tree's captions with the marks of unwritten values.
    void MarkPageTree();
    // A read or write of pages posted; once the worker has run it, the
    // pages it read or wrote in full hold what the unit holds. Called after
    // CommitEdits, so that what a write sends includes an editor's text.
    void NotePagesPosted(bool write, const std::vector<TformIncl*>& pages);
    void CheckPagesDone();
    QString PageCaption(const TformIncl* page) const;

    TAppPaths paths_;
    TDialogs& dialogs_;
    std::unique_ptr<TDeploymentDefaults> deployment_;
    std::unique_ptr<TOutArray> queue_;
    std::unique_ptr<TQtWindowBridge> bridge_;
    std::unique_ptr<TWindowOutput> output_;
    std::unique_ptr<TOutputApplier> applier_;
    std::unique_ptr<TBuiltinSimulator> simulator_;
    std::unique_ptr<TWindowRecording> recording_;
    TformUnits* units_ = nullptr;
    std::unique_ptr<TUnwrittenChanges> unwritten_;

    // Per connection. controller_ and worker_ are the link's, set while it
    // stands; worker_ goes first on Disconnect, while the teardown's output
    // is still applied.
    std::unique_ptr<TSessionLink> link_;
    TController* controller_ = nullptr;
    TMainThread* worker_ = nullptr;

    TFlashResume resume_;
    TUpdateDialogSide* updateSide_ = nullptr;
    std::unique_ptr<TMainUpdateSide> update_;
    TformUpdateInsertion* insertion_ = nullptr;
    TServiceTiming serviceTiming_;
    bool serviceRunning_ = false;

    std::vector<TformIncl*> pages_;
    TformIncl* currentPage_ = nullptr;
    TdlgSplash* splash_ = nullptr;
    TFormAbout* about_ = nullptr;
    TformFleet* fleet_ = nullptr;

    QTimer* timer_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* host_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QSplitter* vertical_ = nullptr;
    QSplitter* horizontal_ = nullptr;
    std::array<QLabel*, PanelCount> panels_{};
    // Whether a panel still shows its caption rather than a value.
    std::array<bool, PanelCount> panelCaption_{};
    QPushButton* btnClearLog_ = nullptr;
    QPushButton* btnSaveLog_ = nullptr;
    QProgressBar* progress_ = nullptr;

    QAction* actConnect_ = nullptr;
    QAction* actDisconnect_ = nullptr;
    QAction* actRead_ = nullptr;
    QAction* actReadAll_ = nullptr;
    QAction* actWrite_ = nullptr;
    QAction* actWriteAll_ = nullptr;
    QAction* actDefault_ = nullptr;
    QAction* actDefaultAll_ = nullptr;
    QAction* actCancel_ = nullptr;
    QAction* actExit_ = nullptr;
    QAction* actUnits_ = nullptr;
    QAction* actSave_ = nullptr;
    QAction* actLoad_ = nullptr;
    QAction* actCompare_ = nullptr;
    TdlgCompare* compare_ = nullptr;
    QAction* actMenuDefault_ = nullptr;
    QAction* actMenuDefaultAll_ = nullptr;
    QAction* actAbout_ = nullptr;
    QAction* actUpdate_ = nullptr;
    QAction* actFleet_ = nullptr;
    QMenu* mnuFile_ = nullptr;
    QMenu* mnuConnection_ = nullptr;
    QMenu* mnuPanel_ = nullptr;
    QMenu* mnuSettings_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QMenu* mnuLanguage_ = nullptr;
    QAction* actLangSystem_ = nullptr;
    QAction* actLangRu_ = nullptr;
    QAction* actLangEn_ = nullptr;

    bool serviceMenu_ = false;
    bool simulatedSession_ = false;
    bool connected_ = false;
    bool connecting_ = false;
    bool disconnecting_ = false;
    bool disconnectPending_ = false;
    bool closing_ = false;
    bool closeUnasked_ = false;
    // The end of the log's scroll range when it was last seen: a view there
    // follows new lines.
    int logEnd_ = 0;

    // The read or write of pages the worker is running.
    struct TPagesPosted {
        bool active = false;
        bool write = false;
        std::vector<TformIncl*> pages;
        std::vector<QStringList> sent;  // per page, what a write sends
    } posted_;

    // The connection given on the command line.
    QString presetPort_;
    QString presetPhone_;
    bool presetHasPhone_ = false;
    bool presetSkipDialog_ = false;
    bool presetUsed_ = false;
};
