#pragma once

#include <string>
#include <vector>

#include "firmware/HexPreview.h"
#include "firmware/UpdateThread.h"

class TController;

// The window's side of the service procedure.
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
    // Runs the window messages that are pending. The window must keep the
    // session (the controller) alive meanwhile: no Disconnect or close
    // while the procedure runs.
    virtual void ProcessMessages() = 0;
    // Waits totalMs while the window stays responsive, advancing the
    // progress bar by one part every stepMs (WaitWithProgress).
    virtual void WaitWithProgress(int totalMs, int stepMs) = 0;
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
}  // namespace ServiceText

// The line for the step that failed; "" for none.
const char* ServiceFailureLine(TFlashStep step);

struct TServiceTiming {
    int FinalWaitMs = 15000;
    int FinalStepMs = 150;
    int CleanUpPauseMs = 100;
};

// The service procedure behind the hidden menu item: the boot-loader
// protocol of the flashing thread, run on the window thread with the rows
// of the firmware file dialog's preview while the session's worker thread
// keeps running with its polling suspended. Exchanges are logged (all but
// "BE"); progress goes to the status-bar bar; a failure is one log line that
// names the step that failed. A short last block is padded with "FF".
class TServiceFlash {
  public:
    TServiceFlash(TController* controller, TServiceFlashView& view, TServiceTiming timing = {});

    // The menu command, after the file dialog closed with OK: without a
    // session only the progress bar goes to 0; with one, the rows are
    // written when the path field is not empty, and the final clean-up runs
    // in any case (the session ends).
    void Run(const std::string& path, const std::vector<THexRow>& rows);
    // The protocol alone; needs a controller. True when "EE" was confirmed
    // and the final wait ran.
    bool Write(const std::vector<THexRow>& rows);
    // The busy state ends, a short pause, then Disconnect without the
    // worker's own disconnect at its end.
    void CleanUp();

    TFlashStep FailedStep() const { return failedStep_; }
    bool LineFailure() const { return lineFailure_; }
    bool EndAcknowledged() const { return endAcknowledged_; }
    std::string Error() const { return error_; }

  private:
    bool Protocol(const std::vector<THexRow>& rows);
    bool Send(int kind, const std::string& text, std::string& answer, bool log);
    void Step() { view_.ProgressStep(); }

    TController* controller_;
    TServiceFlashView& view_;
    TServiceTiming timing_;
    TFlashStep step_ = TFlashStep::None;  // the step in progress
    TFlashStep failedStep_ = TFlashStep::None;
    bool lineFailure_ = false;
    bool endAcknowledged_ = false;
    std::string error_;
};
