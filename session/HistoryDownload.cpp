// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history download as a worker command: busy marks, the progress
// dialog's bar and text, the controller's abort as the cancel.
#include <cmath>
#include <memory>
#include <mutex>

#include "device/Convert.h"
#include "session/Controller.h"
#include "session/Targets.h"

namespace {

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string ProgressText(const THistoryProgress& p) {
    std::string text = "Прочитано " + std::to_string(p.done) + " из " + std::to_string(p.total);
    if (p.secondsLeft >= 0)
        text += ", осталось " + Trimmed(SecondsToText(std::llround(p.secondsLeft)));
    return text;
}

int Percent(const THistoryProgress& p) {
    return p.total > 0 ? static_cast<int>(100LL * p.done / p.total) : 100;
}

std::string EndText(const THistoryDownload& d, TController::THistoryDownloadEnd end) {
    const THistoryProgress p = d.Progress();
    const std::string count = std::to_string(p.done) + " из " + std::to_string(p.total);
    switch (end) {
        case TController::THistoryDownloadEnd::Finished: {
            if (d.SlotCount() == 0)
                return "История пуста";
            std::string text = "Скачано записей: " + std::to_string(d.SlotCount());
            if (d.FlaggedCount() > 0)
                text += ", с неверной КС: " + std::to_string(d.FlaggedCount());
            if (d.Overwritten() > 0)
                text += ", перезаписано блоком во время скачивания: " +
                        std::to_string(d.Overwritten()) +
                        ", из них сохранено: " + std::to_string(d.OverwrittenKept());
            return text;
        }
        case TController::THistoryDownloadEnd::Cancelled:
            return "Скачивание прервано: " + count;
        case TController::THistoryDownloadEnd::Lost:
            return "Блок не отвечает: " + count;
        case TController::THistoryDownloadEnd::Failed:
            break;
    }
    return "Ошибка чтения истории: " + count;
}

}  // namespace

void TController::SetHistoryDownload(std::shared_ptr<THistoryDownload> download) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    downloadPending_ = download != nullptr;
    downloadCancelled_ = false;
    postedDownload_ = std::move(download);
}

void TController::CancelHistoryDownload() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (downloadPending_)
        downloadCancelled_ = true;
}

void TController::RunPostedHistoryDownload() {
    std::shared_ptr<THistoryDownload> download;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        download = postedDownload_;
    }
    if (download)
        DownloadHistory(*download);
}

TController::THistoryDownloadEnd TController::DownloadHistory(
    THistoryDownload& download, const std::function<void(const THistoryProgress&)>& listener) {
    // A download started with another unit is not continued with this one.
    if (download.Started() && !Imei.empty() && download.UnitKey != Imei)
        download.Reset();
    if (!download.Started())
        download.UnitKey = Imei;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        downloadPending_ = true;
    }
    // The window's cancel is asked between reads, never in the middle of
    // one: a read broken off would leave the unit sending the rest of its
    // answer into the next exchange, and what it sent would be read again.
    auto cancelled = [this] {
        if (Aborted.load())
            return true;
        std::lock_guard<std::mutex> lock(stateMutex_);
        return downloadCancelled_;
    };
    // Whatever way the download ends, a cancel can no longer reach it; true
    // when one came.
    auto settle = [this] {
        std::lock_guard<std::mutex> lock(stateMutex_);
        const bool wasCancelled = downloadCancelled_;
        downloadPending_ = false;
        downloadCancelled_ = false;
        return wasCancelled;
    };

    auto show = [&](const THistoryProgress& p) {
        output_.PutInt(t3target::HistoryDownloadBar, Percent(p));
        output_.PutText(t3target::HistoryDownloadText, ProgressText(p));
        if (listener)
            listener(p);
    };
    auto finish = [&](THistoryDownloadEnd end) {
        output_.PutText(t3target::HistoryDownloadText, EndText(download, end));
        EndBusy();
        output_.PutText(t3target::HistoryDownloadDialog, t3verb::Close);
    };

    BeginBusy();
    bool finished = false;
    try {
        finished = download.Run(*device_, cancelled, show);
    } catch (const TModemException& e) {
        settle();
        Log(e.what());
        finish(THistoryDownloadEnd::Failed);
        throw;
    } catch (...) {
        settle();
        finish(THistoryDownloadEnd::Failed);
        throw;
    }
    const bool cancelAsked = settle();
    THistoryDownloadEnd end = THistoryDownloadEnd::Finished;
    if (!finished) {
        end = Aborted.load() || cancelAsked                 ? THistoryDownloadEnd::Cancelled
              : download.LastStop() == THistoryStop::Silent ? THistoryDownloadEnd::Lost
                                                            : THistoryDownloadEnd::Failed;
        // What was read is kept for the next call; the log says why it stopped.
        if (end == THistoryDownloadEnd::Lost)
            Log("Блок не отвечает");
        if (end == THistoryDownloadEnd::Cancelled) {
            // A cancel ends the download, not the session: the next command
            // must not find the line still aborted. A Stop that came with it
            // still ends the worker by its own flag.
            Aborted.store(false);
            modem_.ClearAbort();
        }
    }
    finish(end);
    return end;
}
