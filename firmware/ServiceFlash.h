// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "firmware/HexPreview.h"
#include "firmware/UpdateThread.h"

class TController;

// The window's side of the service procedure. The procedure calls it on the
// thread it runs on; a window implementation forwards to its own thread.
class TServiceFlashView {
  public:
    virtual ~TServiceFlashView() = default;

    // The main window's status-bar progress bar: parts complete := 0.
    virtual void ProgressReset() = 0;
    virtual void ProgressTotal(int parts) = 0;
    virtual void ProgressStep() = 0;
    virtual void ProgressFull() = 0;
    // One line in the session log memo, time-stamped as every memo line.
    virtual void LogLine(const std::string& text) = 0;
    // Runs the window messages that are pending, when the procedure runs on
    // the window thread. The window must keep the session (the controller)
    // alive meanwhile: no Disconnect or close while the procedure runs.
    virtual void ProcessMessages() = 0;
    // Waits totalMs, advancing the progress bar by one part every stepMs
    // (WaitWithProgress).
    virtual void WaitWithProgress(int totalMs, int stepMs) = 0;
    // One of the stage texts of BootText.
    virtual void Stage(const std::string&) {}
    // The end command goes out next: a cancel can no longer stop the write.
    virtual void CancelClosed() {}
};

// The failure lines of the service procedure, one for each step that can fail.
namespace ServiceText {
inline constexpr const char* FailedBootLoader =
    "ОШИБКА! Прошивка не обновлена! Не удалось активировать загрузчик.";
inline constexpr const char* FailedErase =
    "ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш.";
inline constexpr const char* FailedBlock =
    "ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла прошивки.";
inline constexpr const char* FailedEnd =
    "ОШИБКА! Прошивка не обновлена! Не удалось завершить запись прошивки.";
inline constexpr const char* Cancelled = "ОШИБКА! Прошивка не обновлена! Запись прервана.";
// The image refused before anything was sent.
inline constexpr const char* NoRowZero =
    "ОШИБКА! Прошивка не обновлена! В образе нет данных с адреса 0000, ничего не отправлено.";
inline constexpr const char* BadRow =
    "ОШИБКА! Прошивка не обновлена! Строка %1 образа не годится для записи, ничего не "
    "отправлено.";
}  // namespace ServiceText

// The line for the step that failed; "" for none.
const char* ServiceFailureLine(TFlashStep step);

// Why the rows of the preview grid may not go into a unit, as a log line:
// the image must start with row 0000, hold rows keyed 0000, 0001, ... in
// sequence with sixteen two-digit pairs each (the last one may be short),
// and nothing but empty rows after them; "" when they may.
std::string ServiceRowsRefusal(const std::vector<THexRow>& rows);

struct TServiceTiming {
    int FinalWaitMs = 15000;
    int FinalStepMs = 150;
    int CleanUpPauseMs = 100;
};

// The service procedure behind the hidden menu item: the boot-loader
// protocol of the flashing thread with the rows of the firmware file
// dialog's preview, while the session's worker thread keeps running with
// its polling suspended (the window runs it as a task on that thread).
// Exchanges are logged (all but "BE"); a failure is one log line that names
// the step that failed. A short last block is padded with "FF". The rows are
// checked, and every block built, before the first command goes out.
class TServiceFlash {
  public:
    TServiceFlash(TController* controller, TServiceFlashView& view, TServiceTiming timing = {});

    // The menu command run on one thread: without a session only the
    // progress bar goes to 0; with one, the rows are written when the path
    // field is not empty, and the final clean-up runs in any case (the
    // session ends).
    void Run(const std::string& path, const std::vector<THexRow>& rows);
    // The protocol alone; needs a controller. True when "EE" was confirmed
    // and the final wait ran.
    bool Write(const std::vector<THexRow>& rows);
    // The busy state ends, a short pause, then Disconnect without the
    // worker's own disconnect at its end.
    void CleanUp();
    // Any thread: the write stops before its next step or block (not
    // during the end command and the final wait). Abort as well makes the
    // exchange under way end at once.
    void Cancel() { cancelled_.store(true); }
    void Abort();

    TFlashStep FailedStep() const { return failedStep_; }
    bool LineFailure() const { return lineFailure_; }
    bool EndAcknowledged() const { return endAcknowledged_; }
    // "BE" or a block went out: the unit's flash no longer holds what it did.
    bool FlashTouched() const { return touched_; }
    std::string Error() const { return error_; }
    // The line logged for the failure, "" after success.
    std::string FailureLine() const { return failureLine_; }
    // What the last Write wrote: the image's identity ("" when its rows were
    // refused), the row its blocks began at (1: from the start, after a
    // refused resume too) and the blocks the unit acknowledged.
    std::string ImageId() const { return imageId_; }
    int StartRow() const { return startRow_; }
    int BlocksAcknowledged() const { return blocksAcknowledged_; }

  private:
    enum class TExchange { Short, Long, Line };

    bool Protocol(const std::vector<TBootBlock>& blocks, const std::string& image, int gridRows);
    bool Send(TExchange kind, const std::string& text, std::string& answer, bool log,
              const std::string& ownAddress = {});
    bool Cancelled();
    // Aborted: the attempts of the step under way end too.
    bool Aborted() { return aborted_.load() && Cancelled(); }
    void Step() { view_.ProgressStep(); }

    TController* controller_;
    TServiceFlashView& view_;
    TServiceTiming timing_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> aborted_{false};
    TFlashStep step_ = TFlashStep::None;  // the step in progress
    TFlashStep failedStep_ = TFlashStep::None;
    bool lineFailure_ = false;
    bool endAcknowledged_ = false;
    bool touched_ = false;
    std::string error_;
    std::string failureLine_;
    std::string imageId_;
    int startRow_ = 1;
    int blocksAcknowledged_ = 0;
};
