// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowRecording.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "app/MainWindow.h"
#include "device/HistoryDownload.h"
#include "firmware/FlashStepCode.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateThread.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/RecordedSettings.h"
#include "registry/RegistrySettings.h"
#include "session/Controller.h"
#include "session/OutArray.h"
#include "session/Targets.h"

namespace {

// The marks the wrapped operations queue: hidden log entries (the window
// shows none of them, t3cli never sees them), addressed to a form no window
// has. Fields are separated by the ASCII unit separator, which neither a
// page name nor a file name of a settings dialog holds.
const TOutTarget MarkTarget{"registry", "mark"};
constexpr char Sep = '\x1f';

// Three fields: "B", the operation's code in decimal and the current page. Observe splits them
// again and passes the last two to Begin.
std::string BeginMark(std::uint8_t code, const std::string& page) {
    return std::string("B") + Sep + std::to_string(code) + Sep + page;
}

// Five fields: "E", the code, "1" or "0" for success, the file and the failure text. Empty fields
// keep their separators, so the count stays five and Observe can read them by position.
std::string EndMark(std::uint8_t code, bool ok, const std::string& file,
                    const std::string& failure) {
    return std::string("E") + Sep + std::to_string(code) + Sep + (ok ? "1" : "0") + Sep + file +
           Sep + failure;
}

// The list starts with one empty field, and each separator opens another, so empty fields survive:
// "E", Sep, "5", Sep, "1", Sep, Sep gives five fields, the last two empty.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out(1);
    for (char ch : text) {
        if (ch == Sep)
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

// The four operations that read or write page settings; the two almanac ones are recorded as GPS
// events instead.
bool IsSettingsCode(std::uint8_t code) {
    return code == cmdReadPage || code == cmdWritePage || code == cmdReadAll || code == cmdWriteAll;
}

bool IsWrite(std::uint8_t code) {
    return code == cmdWritePage || code == cmdWriteAll;
}

// The pages a write of all pages writes, in the window's order.
bool Writable(const std::string& page) {
    return page == t3target::PageCommon || page == t3target::PageGprs ||
           page == t3target::PageEvents || page == t3target::PagePhones;
}

// Runs the controller's own method for a wrapped code. A code added to the list in Attach needs a
// case here too, or its operation would do nothing and still be marked as successful.
void RunOperation(std::uint8_t code, TController& c) {
    switch (code) {
        case cmdReadPage:
            c.ReadPage();
            break;
        case cmdWritePage:
            c.WritePage();
            break;
        case cmdReadAll:
            c.ReadAll();
            break;
        case cmdWriteAll:
            c.WriteAll();
            break;
        case cmdReadAlmanac:
            c.SaveAlmanacEphemeris();
            break;
        case cmdLoadAlmanac:
            c.LoadAlmanacEphemeris();
            break;
        default:
            break;
    }
}

const char* const Program = "t3config " T3_VERSION;

}  // namespace

// When the registry cannot be chosen, the reason goes to the log and the window works on without a
// recorder. Every method that records checks recorder_ first, so a null one simply turns recording
// off.
TWindowRecording::TWindowRecording(TformMain& window, const QString& currentIni,
                                   const QString& dataDir, const QString& configDir)
    : window_(window) {
    const TRegistrySettings settings = ReadRegistrySettings(currentIni);
    QString error;
    if (!ChooseRegistry(false, {}, settings.url, dataDir, where_, error)) {
        where_ = TRegistryLocation{};
        window_.LogLine(QStringLiteral("Реестр блоков не используется: %1").arg(error));
    }
    // Set after the location may have been reset, so the reset cannot clear it.
    where_.keyFile = RegistryKeyFile(settings, configDir);
    if (where_.Enabled())
        recorder_ = std::make_unique<TSessionRecorder>(
            where_, [this](const TRegistryNotice& n) { OnNotice(n); }, settings.timing);
}

// The recorder's callback uses this object, so the recorder is told to finish while the members
// are still whole.
TWindowRecording::~TWindowRecording() {
    Finish();
}

void TWindowRecording::OnNotice(const TRegistryNotice& n) {
    // From the recorder's thread: shown on the window's.
    QString text;
    // Written leaves the text empty: nothing is logged, but RegistryChanged is still emitted
    // below.
    switch (n.kind) {
        case TRegistryNotice::TKind::Unavailable:
            text = QStringLiteral(
                       "Реестр блоков: не удаётся записать в %1: %2. Работа "
                       "продолжается, записи сохранятся, когда реестр станет доступен")
                       .arg(n.where, n.detail);
            break;
        case TRegistryNotice::TKind::Restored:
            text = QStringLiteral("Реестр блоков: %1 снова доступен, ожидавшие записи сохранены")
                       .arg(n.where);
            break;
        case TRegistryNotice::TKind::Lost:
            text = QStringLiteral("Реестр блоков: не сохранено записей: %1 (%2) в %3: %4")
                       .arg(n.records)
                       .arg(n.what.join(QStringLiteral(", ")), n.where, n.detail);
            break;
        case TRegistryNotice::TKind::Written:
            break;
    }
    // The text is copied into the queued call, since the notice is only borrowed for the length of
    // this callback. With this object as the context, Qt drops the call if the object is gone
    // before the event loop gets to it.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (!text.isEmpty())
                window_.LogLine(text);
            emit RegistryChanged();
        },
        Qt::QueuedConnection);
    // At the window's close there is no log left to read.
    if (!text.isEmpty() && closing_.load())
        std::fprintf(stderr, "t3config: %s\n", text.toLocal8Bit().constData());
}

// Starts afresh for a new connection: an operation or a posted write left from the previous one
// must not be matched with the new controller's marks. The time taken here is kept for
// SessionStarted, which comes later.
void TWindowRecording::Attach(TController& controller) {
    connecting_ = QDateTime::currentDateTimeUtc();
    current_.reset();
    posted_.clear();
    if (!recorder_)
        return;
    for (std::uint8_t code :
         {std::uint8_t(cmdReadPage), std::uint8_t(cmdWritePage), std::uint8_t(cmdReadAll),
          std::uint8_t(cmdWriteAll), std::uint8_t(cmdReadAlmanac), std::uint8_t(cmdLoadAlmanac)}) {
        // Replaces the operation with one that puts a mark before and after it. The wrapper
        // captures only the code and touches nothing of this object; what it has to tell travels
        // through the output queue, in order with the operation's own output, and reaches Begin
        // and End through Observe.
        controller.RegisterOperation(code, [code](TController& c) {
            // The file name is read before the run, so the end mark can name it even when the
            // operation throws. For the settings operations it stays empty.
            std::string file;
            if (code == cmdReadAlmanac)
                file = c.Values().Text(t3target::PageGps, "etSave");
            else if (code == cmdLoadAlmanac)
                file = c.Values().Text(t3target::PageGps, "etLoad");
            c.Output().PutMemo(MarkTarget, BeginMark(code, c.CurrentPage()), false, false);
            try {
                RunOperation(code, c);
            } catch (const std::exception& e) {
                c.Output().PutMemo(MarkTarget, EndMark(code, false, file, e.what()), false, false);
                // Thrown on, so the controller meets the failure just as it would without the
                // wrapper.
                throw;
            }
            // An almanac operation can return normally and still have failed; GpsFailure carries
            // that, and End counts a GPS event as good only when this text is empty.
            c.Output().PutMemo(MarkTarget, EndMark(code, true, file, c.GpsFailure), false, false);
        });
    }
}

void TWindowRecording::SessionStarted(const TController& controller, const QString& port,
                                      const QString& phone) {
    if (recorder_)
        recorder_->SessionStarted(
            SessionStartOf(controller, port, phone, QString::fromLatin1(Program), connecting_));
}

// An empty error means the session ended as it should, and lineFailure then has no effect.
// Otherwise it chooses between a lost line and another failure.
void TWindowRecording::SessionEnded(const std::string& error, bool lineFailure) {
    if (!recorder_)
        return;
    // Before the session's end is recorded, so that a finished download still waiting for its file
    // is put down ahead of it.
    FlushDownload();
    current_.reset();
    posted_.clear();
    // Without an open session there is nothing to end, for example when the connection failed
    // before SessionStarted was called.
    if (!recorder_->SessionOpen())
        return;
    TSessionEnd end;
    end.ended = QDateTime::currentDateTimeUtc();
    if (error.empty()) {
        end.result = QString::fromLatin1(t3result::Done);
    } else {
        end.result = QString::fromLatin1(lineFailure ? t3result::LineLost : t3result::Failed);
        end.reason = QString::fromStdString(error);
    }
    recorder_->SessionEnded(end);
}

// A read of all covers every page of the window, a write of all only the four Writable ones, and
// any other code just the page with the given name. An unknown name gives an empty list.
std::vector<TformIncl*> TWindowRecording::PagesOf(std::uint8_t code,
                                                  const std::string& page) const {
    std::vector<TformIncl*> out;
    for (TformIncl* p : window_.Pages()) {
        const std::string name = p->objectName().toStdString();
        const bool wanted = code == cmdReadAll    ? true
                            : code == cmdWriteAll ? Writable(name)
                                                  : name == page;
        if (wanted)
            out.push_back(p);
    }
    return out;
}

// Called for each command, but only writes are kept: a read's values are taken from the pages when
// it ends.
void TWindowRecording::CommandPosted(std::uint8_t code, const std::string& currentPage) {
    if (!recorder_ || !IsWrite(code))
        return;
    // The worker sends what the pages hold now; they may change before the
    // write ends (the user types on), so they are taken here.
    TOperation op;
    op.code = code;
    op.page = currentPage;
    op.posted = PagesSettingsBytes(PagesOf(code, currentPage));
    posted_.push_back(std::move(op));
    // Keeps the four latest posts, so writes that never begin cannot pile up.
    while (posted_.size() > 4)
        posted_.pop_front();
}

// Opens the operation that later red marks and the end mark belong to. One still open is replaced
// and goes unrecorded.
void TWindowRecording::Begin(std::uint8_t code, const std::string& page) {
    current_ = std::make_unique<TOperation>();
    current_->code = code;
    current_->page = page;
    if (IsWrite(code)) {
        // The latest post of this write is the one the worker took.
        while (!posted_.empty()) {
            // Empties the queue and keeps only its last entry, if the code matches. With a page
            // write and then a write of all queued, Begin for the write of all drops the first and
            // takes the second. If the last entry has another code, nothing is taken and End reads
            // the pages instead.
            TOperation op = std::move(posted_.front());
            posted_.pop_front();
            if (op.code == code && posted_.empty())
                current_->posted = std::move(op.posted);
        }
    }
}

// Turns the open operation into a registry event. An end mark without a matching begin is ignored,
// as happens when SessionEnded or Attach has cleared the operation in between.
void TWindowRecording::End(std::uint8_t code, bool ok, const std::string& file,
                           const std::string& failure) {
    if (!recorder_ || !current_ || current_->code != code)
        return;
    // Taken out of current_ at once, so every return below leaves no operation open and later red
    // marks are not added to it.
    const std::unique_ptr<TOperation> op = std::move(current_);
    if (code == cmdReadAlmanac || code == cmdLoadAlmanac) {
        recorder_->Event(GpsEvent(code == cmdReadAlmanac, QString::fromStdString(file),
                                  ok && failure.empty(), QString::fromStdString(failure)));
        return;
    }
    if (!IsSettingsCode(code))
        return;
    const bool write = IsWrite(code);
    // A page without a reader or writer was not read or written.
    const std::string& page = op->page;
    if (code == cmdReadPage && (page == t3target::PageGps || page == t3target::PageHistory))
        return;
    if (code == cmdWritePage && !Writable(page))
        return;
    const std::vector<TformIncl*> pages = PagesOf(code, page);
    TSettingsRecord r;
    r.kind = QString::fromLatin1(write ? t3event::Write : t3event::Read);
    for (TformIncl* p : pages)
        r.pages << p->objectName();
    // A write is recorded with the values taken when it was posted, as the user may have typed
    // since. A read, or a write with no such values, takes what the pages hold now.
    r.settings = write && !op->posted.isEmpty() ? op->posted : PagesSettingsBytes(pages);
    r.stateKeys = PagesStateKeys(pages);
    r.failed = op->failed;
    // The reason joins the list of failed controls, in brackets to set it apart from their
    // "form.control" names.
    if (!ok)
        r.failed << QStringLiteral("(ended by: %1)").arg(QString::fromStdString(failure));
    // One control marked red is enough to make the record incomplete, even if the operation itself
    // ended normally.
    r.complete = ok && op->failed.isEmpty();
    // An operation that threw is Incomplete, whether read or write, since part of it may have been
    // carried out. One that ran to its end with red controls is Failed for a write and Incomplete
    // for a read.
    r.result = QString::fromLatin1(r.complete ? t3result::Done
                                   : !ok      ? t3result::Incomplete
                                   : write    ? t3result::Failed
                                              : t3result::Incomplete);
    recorder_->Event(SettingsEvent(r));
    // Told once the drain is over: a listener may show a dialog or post the
    // next command, which must not happen inside the drain.
    QMetaObject::invokeMethod(
        this, [this, r] { emit SettingsRecorded(r.kind, r.settings, r.complete); },
        Qt::QueuedConnection);
}

// Sees the output elements and picks out three things: the marks, red controls during an
// operation, and the closing of the history download dialog. The rest is passed over.
void TWindowRecording::Observe(const TOutElement& element) {
    switch (element.Kind) {
        case okMemo: {
            const auto& m = static_cast<const TMemoOut&>(element);
            // Ordinary log entries leave here; only hidden ones addressed to MarkTarget are
            // parsed.
            if (m.Show || !(m.Target == MarkTarget))
                return;
            const std::vector<std::string> f = Fields(m.Value);
            // The field counts are checked before indexing. The code goes through std::stoi, which
            // throws on text that is not a number, so marks must be built by BeginMark and
            // EndMark.
            if (f.size() >= 3 && f[0] == "B")
                Begin(static_cast<std::uint8_t>(std::stoi(f[1])), f[2]);
            else if (f.size() >= 5 && f[0] == "E")
                End(static_cast<std::uint8_t>(std::stoi(f[1])), f[2] == "1", f[3], f[4]);
            return;
        }
        case okColor: {
            const auto& c = static_cast<const TControlOut&>(element);
            // Red is how a control that failed is told apart; other colours, and red outside an
            // operation, are not counted.
            if (current_ && c.Value == TOutArray::ColorName(clRed))
                current_->failed << QString::fromStdString(c.Target.Form + "." + c.Target.Control);
            return;
        }
        case okControl: {
            const auto& c = static_cast<const TControlOut&>(element);
            // The dialog closes when the download is over, complete or not. Until then neither
            // HistoryFileSaved nor FlushDownload records it.
            if (download_ && c.Target == t3target::HistoryDownloadDialog && c.Value == "Close")
                downloadEnded_ = true;
            return;
        }
        default:
            return;
    }
}

// The previous download is flushed first: if it had ended it is recorded without a file, otherwise
// it is let go unrecorded.
void TWindowRecording::HistoryDownloadPosted(std::shared_ptr<THistoryDownload> download) {
    FlushDownload();
    download_ = std::move(download);
    downloadEnded_ = false;
}

// Needs download_ to be set; both callers check that first.
TDownloadRecord TWindowRecording::DownloadTaken() const {
    TDownloadRecord h;
    h.wholeRing = download_->IsWholeRing();
    h.records = download_->SlotCount();
    h.flagged = download_->FlaggedCount();
    h.complete = download_->Finished();
    if (!h.complete) {
        const THistoryProgress p = download_->Progress();
        // Only a download cut short says where it stopped: 120 of 500 done gives "120 of 500".
        h.stoppedAt = QStringLiteral("%1 of %2").arg(p.done).arg(p.total);
    }
    return h;
}

// Records the download together with its file and lets it go, so saving the same track a second
// time adds no second event.
void TWindowRecording::HistoryFileSaved(const QString& path) {
    if (!download_ || !downloadEnded_ || !recorder_)
        return;
    TDownloadRecord h = DownloadTaken();
    h.file = path;
    recorder_->Event(HistoryEvent(h));
    download_.reset();
    downloadEnded_ = false;
}

void TWindowRecording::FlushDownload() {
    // A download whose track was not saved (or not yet) is kept without a file.
    if (!download_ || !downloadEnded_ || !recorder_) {
        // One that has not ended is dropped without a record.
        if (!downloadEnded_)
            download_.reset();
        return;
    }
    recorder_->Event(HistoryEvent(DownloadTaken()));
    download_.reset();
    downloadEnded_ = false;
}

// Both kinds of firmware write end here; without a recorder the record is dropped.
void TWindowRecording::FirmwareWritten(const TFlashRecord& record) {
    if (recorder_)
        recorder_->Event(FlashEvent(record));
}

// Order matters: the closing flag goes up first, so notices raised during the wait also reach
// stderr, and the waiting download is handed over before the recorder is told to finish, with a
// limit of five seconds.
void TWindowRecording::Finish() {
    if (!recorder_)
        return;
    closing_.store(true);
    FlushDownload();
    recorder_->Finish(std::chrono::milliseconds(5000));
}

// Called after the write, with the results read from the service object. The row count comes from
// the caller.
void TWindowRecording::ServiceFlashWritten(const QString& path, int rows,
                                           const TServiceFlash& service, bool stopped) {
    TFlashRecord r;
    r.source = QStringLiteral("file");
    r.image = path;
    r.identity = QString::fromStdString(service.ImageId());
    QFile file(path);
    // The hash is of the file as it stands now, after the write. If it cannot be opened the hash
    // stays empty and the rest is still recorded.
    if (file.open(QIODevice::ReadOnly))
        r.fileSha256 = Sha256Hex(file.readAll());
    // Eight rows to a block, rounded up: 16 rows give 23 / 8 = 2 blocks, 17 give 24 / 8 = 3, and
    // none gives 0.
    r.blocks = (rows + 7) / 8;
    r.written = service.BlocksAcknowledged();
    r.resumedAtRow = service.StartRow();
    r.done = service.EndAcknowledged();
    r.lineFailure = service.LineFailure();
    // "Прервать" stops the service write between blocks without a stop request.
    r.cancelled = (stopped || service.FailedStep() == TFlashStep::Cancelled) && !r.done;
    r.failedStep = QString::fromLatin1(FlashStepCode(service.FailedStep()));
    r.error = QString::fromStdString(service.Error());
    FirmwareWritten(r);
}

// The same record for a built-in image, which has no file and so no hash.
void TWindowRecording::UpdateFlashWritten(const std::vector<std::string>& lines,
                                          const TUpdateThread& run, bool stopped) {
    TFlashRecord r;
    r.source = QStringLiteral("built-in");
    // The first line names the image and is not a row.
    r.image = lines.empty() ? QString() : QString::fromStdString(lines.front());
    r.identity = QString::fromStdString(run.ImageId());
    // The name line is taken off before rounding up to blocks: 18 lines are 17 rows, and (17 + 7)
    // / 8 = 3. The name alone gives 0, and an empty list is caught before the subtraction.
    r.blocks = lines.empty() ? 0 : (static_cast<int>(lines.size()) - 1 + 7) / 8;
    r.written = run.BlocksAcknowledged();
    r.resumedAtRow = run.StartRow();
    r.done = run.EndAcknowledged();
    r.lineFailure = run.LineFailure();
    // A stop request that came after the unit had acknowledged the end does not count: the write
    // is done, not cancelled.
    r.cancelled = stopped && !r.done;
    r.failedStep = QString::fromLatin1(FlashStepCode(run.FailedStep()));
    r.error = QString::fromStdString(run.Error());
    FirmwareWritten(r);
}
