// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliRegistry.h"

#include <unistd.h>

#include <QFileInfo>
#include <climits>

#include <QApplication>

#include "cli/CliPages.h"
#include "cli/CliRecording.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SessionRunner.h"
#include "pages/RecordedSettings.h"
#include "registry/RegistrySettings.h"
#include "registry/SettingsDifferences.h"
#include "registry/UnitRegistry.h"
#include "session/Controller.h"
#include "ui/AppPaths.h"

namespace {

// Ties a command to the unit registry: picks where to record, hands session starts, ends and
// events to a recorder, and passes the recorder's notices to the user. The constructor settles the
// location and creates the recorder if recording is enabled; without one, the recording calls do
// nothing. Notices go through Say, which uses the session's own output while a session is up and
// otherwise keeps the text for Finish to print. The free functions at the end convert a command's
// plain data into registry events and tolerate a context without a registry.
QString ExecutableDir() {
    // Asks the system rather than Qt, because applicationDirPath needs an application object and
    // the constructor calls this before it has made one.
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the length it returns is passed on to fromLocal8Bit.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return QStringLiteral(".");
    return QFileInfo(QString::fromLocal8Bit(buf, static_cast<int>(n))).absolutePath();
}

std::string Std(const QString& s) {
    return s.toStdString();
}

const char* const Program = "t3cli " T3_VERSION;

}  // namespace

TCliRegistry::TCliRegistry(TCliContext& ctx) : ctx_(ctx) {
    const TAppPaths paths = TAppPaths::FromEnvironment(ExecutableDir());
    const TRegistrySettings settings = ReadRegistrySettings(paths.CurrentIni());
    QString error;
    if (!ctx.registryUrl.empty() && ctx.noRegistry)
        throw TUsageError("--registry and --no-registry exclude each other");
    // A bad choice is treated by its source: one given with --registry stops the command as a
    // usage error, while one from the settings file is reported and the command runs on without
    // recording.
    if (!ChooseRegistry(ctx.noRegistry, QString::fromStdString(ctx.registryUrl), settings.url,
                        paths.DataDir(), where_, error)) {
        if (!ctx.registryUrl.empty())
            throw TUsageError("--registry: " + Std(error));
        Say("registry: " + Std(paths.CurrentIni()) + ": " + Std(error) + "; nothing is recorded");
        where_ = TRegistryLocation{};
    }
    // Set after the branch above, which may have replaced where_ and would have wiped it.
    where_.keyFile = RegistryKeyFile(settings, paths.ConfigDir());
    // Made before the recorder, and only when something will be recorded; the destructor takes
    // them down in the reverse order.
    if (where_.Enabled())
        app_ = CliQtApplication();
    if (where_.Enabled())
        recorder_ = std::make_unique<TSessionRecorder>(
            where_, [this](const TRegistryNotice& n) { OnNotice(n); }, settings.timing);
}

// Finish runs while the recorder still exists, so that its last notices are gathered and printed.
// The recorder's callback holds `this`, so it goes before the other members.
TCliRegistry::~TCliRegistry() {
    Finish();
    recorder_.reset();
    app_.reset();
}

// say_ is called with sayMutex_ held, so the function given to SessionStarted must not call back
// into Say: the mutex is not recursive.
void TCliRegistry::Say(const std::string& text) {
    std::lock_guard<std::mutex> lock(sayMutex_);
    if (say_)
        say_(text);
    else
        unsaid_.push_back(text);
}

void TCliRegistry::OnNotice(const TRegistryNotice& n) {
    const std::string where = Std(n.where);
    switch (n.kind) {
        case TRegistryNotice::TKind::Unavailable:
            Say("registry: cannot record in " + where + ": " + Std(n.detail) +
                "; the work goes on and is recorded once the registry can be written");
            break;
        case TRegistryNotice::TKind::Restored:
            Say("registry: " + where + " can be written again; what waited is recorded");
            break;
        case TRegistryNotice::TKind::Lost:
            Say("registry: " + std::to_string(n.records) + " records not recorded in " + where +
                " (" + Std(n.what.join(QStringLiteral(", "))) + ")" +
                (n.detail.isEmpty() ? std::string() : ": " + Std(n.detail)));
            break;
        // A successful write is not worth a message to the user.
        case TRegistryNotice::TKind::Written:
            break;
    }
}

// Keeps the moment the connection attempt began; SessionStarted passes it on with the session's
// start.
void TCliRegistry::Connecting() {
    connecting_ = QDateTime::currentDateTimeUtc();
}

void TCliRegistry::SessionStarted(const TController& controller, const std::string& port,
                                  const std::string& phone,
                                  std::function<void(const std::string&)> say) {
    {
        // The waiting texts are said under the same lock that installs say_, so a notice arriving
        // meanwhile comes after them and the order is kept.
        std::lock_guard<std::mutex> lock(sayMutex_);
        say_ = std::move(say);
        for (const auto& text : unsaid_)
            say_(text);
        unsaid_.clear();
    }
    if (recorder_)
        recorder_->SessionStarted(SessionStartOf(controller, QString::fromStdString(port),
                                                 QString::fromStdString(phone),
                                                 QString::fromLatin1(Program), connecting_));
}

void TCliRegistry::SessionEnded(int code, const std::string& error, bool lineFailure) {
    // Without an open session nothing is recorded, but say_ is still cleared below.
    if (recorder_ && recorder_->SessionOpen()) {
        TSessionEnd end;
        end.ended = QDateTime::currentDateTimeUtc();
        // The order of the tests decides the result. An error text outranks the exit code; then
        // comes a closed output, then a signal, where code 130 is recorded as "signal 2". A code
        // that matches none of the tests counts as done.
        if (!error.empty()) {
            end.result = QString::fromLatin1(lineFailure ? t3result::LineLost : t3result::Failed);
            end.reason = QString::fromStdString(error);
        } else if (code == ExitBrokenPipe) {
            end.result = QString::fromLatin1(t3result::Cancelled);
            end.reason = QStringLiteral("standard output was closed");
        } else if (code > 128) {
            end.result = QString::fromLatin1(t3result::Cancelled);
            end.reason = QStringLiteral("signal %1").arg(code - 128);
        } else if (code == ExitFailure) {
            // A line failure the command caught itself, or a file it could
            // not write: the command's own record says which.
            end.result = QString::fromLatin1(t3result::Failed);
        } else {
            end.result = QString::fromLatin1(t3result::Done);
        }
        recorder_->SessionEnded(end);
    }
    // The runner's messages end with it; the registry's go on standard error
    // from the thread that ends the command.
    std::lock_guard<std::mutex> lock(sayMutex_);
    // From here on Say stores its texts in unsaid_ again, until Finish prints them.
    say_ = nullptr;
}

// Without a recorder the event is dropped.
void TCliRegistry::Record(TRegistryEvent event) {
    if (recorder_)
        recorder_->Event(std::move(event));
}

// May be called more than once: the destructor calls it too, and the swap leaves unsaid_ empty, so
// no text is printed twice. The recorder is given a limit of 10000 ms.
void TCliRegistry::Finish() {
    if (recorder_)
        recorder_->Finish(std::chrono::milliseconds(10000));
    std::vector<std::string> texts;
    {
        // The texts are taken out under the lock and printed after it is released, so Say does not
        // wait on the error stream.
        std::lock_guard<std::mutex> lock(sayMutex_);
        texts.swap(unsaid_);
    }
    for (const auto& t : texts)
        ctx_.err << "t3cli: " << t << '\n';
    ctx_.err << std::flush;
}

// Opens the caller's own registry object at the chosen location, apart from the recorder. On false
// the reason is already on the error stream, so the caller need not report it again.
bool TCliRegistry::OpenForReading(TUnitRegistry& registry) {
    if (!where_.Enabled()) {
        ctx_.err << "t3cli: no registry (--no-registry or [Registry] Url=none)\n";
        return false;
    }
    TRegistryError error;
    if (!registry.Open(where_, TRegistryOptions{}, error)) {
        ctx_.err << "t3cli: registry: " << Std(error.text) << '\n';
        return false;
    }
    return true;
}

void RecordSettings(TCliContext& ctx, const char* kind, const std::vector<TformIncl*>& pages,
                    const std::vector<std::string>& pageNames, const QStringList& failed,
                    bool complete, const char* result, const std::string& file) {
    // Checked first so that the pages are not serialized for nothing.
    if (!ctx.registry || !ctx.registry->Enabled())
        return;
    TSettingsRecord r;
    r.kind = QString::fromLatin1(kind);
    for (const auto& p : pageNames)
        r.pages << QString::fromStdString(p);
    r.settings = PagesSettingsBytes(pages);
    r.stateKeys = PagesStateKeys(pages);
    r.failed = failed;
    r.complete = complete;
    r.result = QString::fromLatin1(result);
    r.file = QString::fromStdString(file);
    ctx.registry->Record(SettingsEvent(r));
}

// Joins page and control with a dot: page "a" and control "b" give "a.b".
QStringList FailedNames(const std::vector<TPageCollector::TItem>& failed) {
    QStringList out;
    for (const auto& f : failed)
        out << QString::fromStdString(f.page + "." + f.control);
    return out;
}

// An empty secret is returned as empty, not masked, so one can still see that no value was set.
QString MaskedSetting(const std::string& section, const std::string& key,
                      const std::string& value) {
    const QString v = QString::fromStdString(value);
    return IsSecretSetting(QString::fromStdString(section), QString::fromStdString(key)) &&
                   !v.isEmpty()
               ? QString::fromLatin1(SecretSettingMask)
               : v;
}

// For a record whose settings the caller has already filled in, with no pages to read them from.
void RecordSettingsBytes(TCliContext& ctx, TSettingsRecord record) {
    if (ctx.registry)
        ctx.registry->Record(SettingsEvent(record));
}

void RecordEvent(TCliContext& ctx, TRegistryEvent event) {
    if (ctx.registry)
        ctx.registry->Record(std::move(event));
}

// Copies field by field from the Qt-free record into the registry's own; a field added to one
// reaches the registry only if it is copied here as well.
void RecordHistoryDownload(TCliContext& ctx, const THistoryDownloadRecord& d) {
    TDownloadRecord h;
    h.wholeRing = d.wholeRing;
    h.first = d.first;
    h.last = d.last;
    h.records = d.records;
    h.flagged = d.flagged;
    h.complete = d.complete;
    h.cancelled = d.cancelled;
    h.stoppedAt = QString::fromStdString(d.stoppedAt);
    h.file = QString::fromStdString(d.file);
    RecordEvent(ctx, HistoryEvent(h));
}
