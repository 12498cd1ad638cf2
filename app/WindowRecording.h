// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "registry/RegistryEvents.h"
#include "registry/SessionRecorder.h"

class TController;
class THistoryDownload;
class TOutElement;
class TServiceFlash;
class TformIncl;
class TformMain;
class TUpdateThread;

// The window's side of the unit registry. It listens to what the session
// reports: the worker's page and GPS operations are wrapped so that each
// queues a mark before and after it, in line with its output; the window
// hands every element it drains to Observe, which sees the red labels of
// the parameters that failed and, at the closing mark, saves the pages as a
// settings file for the record, after every value of the operation has
// been applied. Nothing here makes the worker wait: the marks are queued,
// and the records go to the recorder's own thread.
class TWindowRecording : public QObject {
    Q_OBJECT

  public:
    // The registry from [Registry] Url in `currentIni`, else registry.sqlite
    // in `dataDir`; the passwords' key from [Registry] KeyFile, else
    // registry.key in `configDir`.
    TWindowRecording(TformMain& window, const QString& currentIni, const QString& dataDir,
                     const QString& configDir);
    ~TWindowRecording() override;

    const TRegistryLocation& Location() const { return where_; }
    bool Enabled() const { return where_.Enabled(); }

    // ---- the window's session ----
    // Before the worker starts: the operations that are recorded.
    void Attach(TController& controller);
    // The progress dialog closed with OK.
    void SessionStarted(const TController& controller, const QString& port, const QString& phone);
    // The window's Disconnect: `error` is what ended the worker, if anything.
    void SessionEnded(const std::string& error, bool lineFailure);
    // Every element the window drains, before it is applied.
    void Observe(const TOutElement& element);
    // The window posted a command: a write records the pages as they are now
    // (what the worker is about to send).
    void CommandPosted(std::uint8_t code, const std::string& currentPage);
    void HistoryDownloadPosted(std::shared_ptr<THistoryDownload> download);
    // The history page wrote the downloaded track into `path`.
    void HistoryFileSaved(const QString& path);
    // A firmware run of the update dialog (built-in image) or of the service
    // procedure (a hex file), once it has ended.
    void FirmwareWritten(const TFlashRecord& record);
    // The service write of the hex file at `path` (`rows` rows of 16 bytes).
    void ServiceFlashWritten(const QString& path, int rows, const TServiceFlash& service,
                             bool stopped);
    // The update dialog's run with the built-in image `lines`.
    void UpdateFlashWritten(const std::vector<std::string>& lines, const TUpdateThread& run,
                            bool stopped);

    // Waits (bounded) for what is still to be written, at the window's close.
    void Finish();

  signals:
    // A settings read or write of the window's own has been recorded (on
    // the window thread, at its closing mark).
    void SettingsRecorded(const QString& kind, const QByteArray& settings, bool complete);
    // The registry has taken new records (the units window looks again).
    void RegistryChanged();

  private:
    struct TOperation {
        std::uint8_t code = 0;
        std::string page;
        QStringList failed;
        QByteArray posted;  // writes: the pages as posted
    };

    void OnNotice(const TRegistryNotice& notice);
    void Begin(std::uint8_t code, const std::string& page);
    void End(std::uint8_t code, bool ok, const std::string& file, const std::string& failure);
    void FlushDownload();
    // The download posted last, as the registry keeps it.
    TDownloadRecord DownloadTaken() const;
    std::vector<TformIncl*> PagesOf(std::uint8_t code, const std::string& page) const;

    TformMain& window_;
    TRegistryLocation where_;
    std::unique_ptr<TSessionRecorder> recorder_;
    QDateTime connecting_;
    std::unique_ptr<TOperation> current_;
    // Writes posted and not yet begun, oldest first (a later post replaces
    // an earlier one before the worker takes it).
    std::deque<TOperation> posted_;
    std::shared_ptr<THistoryDownload> download_;
    bool downloadEnded_ = false;
    std::atomic<bool> closing_{false};
};
