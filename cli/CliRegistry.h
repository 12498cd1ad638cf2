// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// t3cli's side of the unit registry: where it is (--registry, --no-registry,
// [Registry] Url in the settings, else the SQLite file in the data folder),
// the sessions the runner opens and what the commands do in them, and what
// the registry could not take, said on standard error.

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/PageOutput.h"
#include "registry/RegistryEvents.h"
#include "registry/SessionRecorder.h"

class QApplication;
class TController;
class TformIncl;
struct TCliContext;

class TCliRegistry {
  public:
    // Chooses the registry from the context's options and the settings.
    // Throws TUsageError for an unusable --registry URL; an unusable one in
    // the settings is said and the command goes on without a registry.
    explicit TCliRegistry(TCliContext& ctx);
    ~TCliRegistry();
    TCliRegistry(const TCliRegistry&) = delete;
    TCliRegistry& operator=(const TCliRegistry&) = delete;

    const TRegistryLocation& Location() const { return where_; }
    bool Enabled() const { return where_.Enabled(); }

    // ---- the session runner ----
    // The connection begins now (the session's start time).
    void Connecting();
    // The unit answered: the session is recorded from here. Messages of the
    // registry go through `say` while the session runs.
    void SessionStarted(const TController& controller, const std::string& port,
                        const std::string& phone, std::function<void(const std::string&)> say);
    // `code`: the runner's exit code; `error`: what ended the worker, if
    // anything did, and whether it was a line failure.
    void SessionEnded(int code, const std::string& error, bool lineFailure);

    // ---- the commands ----
    void Record(TRegistryEvent event);

    // Waits for what is still to be written (bounded) and says what was not.
    void Finish();

    // Opens the registry for reading on this thread (units, unit); false
    // with the reason said on standard error.
    bool OpenForReading(class TUnitRegistry& registry);

  private:
    void Say(const std::string& text);
    void OnNotice(const TRegistryNotice& notice);

    TCliContext& ctx_;
    // Qt's application, made before the recorder so that every plugin the
    // command loads (the database driver, the pages' fonts and icons) is
    // loaded under it; the commands that need one take this one.
    std::unique_ptr<QApplication> app_;
    TRegistryLocation where_;
    std::unique_ptr<TSessionRecorder> recorder_;
    QDateTime connecting_;
    std::mutex sayMutex_;
    std::function<void(const std::string&)> say_;
    std::vector<std::string> unsaid_;
};

// The helpers below record through ctx.registry, and do nothing without one.

// A settings read, backup or write on the window's pages (their bytes as a
// settings file holds them).
void RecordSettings(TCliContext& ctx, const char* kind, const std::vector<TformIncl*>& pages,
                    const std::vector<std::string>& pageNames, const QStringList& failed,
                    bool complete, const char* result, const std::string& file = {});
// The parameters that failed, as "page.control".
QStringList FailedNames(const std::vector<TPageCollector::TItem>& failed);
// A value for the registry: the two GPRS passwords masked.
QString MaskedSetting(const std::string& section, const std::string& key, const std::string& value);
// The same with the bytes given (a write records what it sent).
void RecordSettingsBytes(TCliContext& ctx, TSettingsRecord record);
void RecordEvent(TCliContext& ctx, TRegistryEvent event);
