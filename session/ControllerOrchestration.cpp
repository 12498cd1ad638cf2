// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Page reads and writes: busy marks, the current page's reader or writer,
// the read-all / write-all loops over the pages in window order, and how
// each ended.
#include <algorithm>
#include <exception>

#include "link/XComErr.h"
#include "session/Controller.h"
#include "session/Targets.h"

namespace {

const TOutTarget* const BusyControls[] = {
    &t3target::PageTree, &t3target::Disconnect, &t3target::Read,    &t3target::Write,
    &t3target::ReadAll,  &t3target::WriteAll,   &t3target::Default, &t3target::DefaultAll,
};
const TOutTarget* const BusyMenus[] = {
    &t3target::MenuFile, &t3target::MenuConnection, &t3target::MenuSettings,
    &t3target::MenuHelp, &t3target::MenuPanel,
};

}  // namespace

void TController::BeginBusy() {
    output_.PutText(t3target::Cursor, t3verb::HourGlass);
    for (const auto* t : BusyControls)
        output_.PutText(*t, "false");
    for (const auto* t : BusyMenus)
        output_.PutComponent(*t, "false");
}

void TController::EndBusy() {
    for (const auto* t : BusyControls)
        output_.PutText(*t, "true");
    for (const auto* t : BusyMenus)
        output_.PutComponent(*t, "true");
    output_.PutText(t3target::Cursor, t3verb::DefaultCursor);
}

void TController::MarkResult(const TOutTarget& label, bool success) {
    output_.PutColor(label, success ? clBlue : clRed);
}

void TController::RunPageOperation(bool write) {
    BeginBusy();
    try {
        auto it = pages_.find(CurrentPage());
        if (it != pages_.end()) {
            const TOperation& op = write ? it->second.Writer : it->second.Reader;
            if (op)
                op(*this);
        }
    } catch (const TModemException& e) {
        Log(e.what());
        EndBusy();
        throw;
    } catch (...) {
        EndBusy();
        throw;
    }
    EndBusy();
}

namespace {

// What ended a command, in the words of its message. The modem engine's
// messages (the lost unit's among them) say it themselves; the port's and
// the others' are English or technical and get a lead-in.
std::string FailureReason(const std::exception& e) {
    if (dynamic_cast<const TModemException*>(&e))
        return e.what();
    if (dynamic_cast<const EDeviceError*>(&e))
        return std::string("Ошибка порта: ") + e.what();
    if (dynamic_cast<const EConvertError*>(&e))
        return std::string("Значение на странице не число: ") + e.what();
    return std::string("Ошибка: ") + e.what();
}

}  // namespace

void TController::ReadPage() {
    RunSettingsCommand(false, false);
}

void TController::WritePage() {
    RunSettingsCommand(true, false);
}

void TController::ReadAll() {
    RunSettingsCommand(false, true);
}

void TController::WriteAll() {
    RunSettingsCommand(true, true);
}

TSettingsOutcome TController::SettingsOutcome() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return settingsOutcome_;
}

std::set<std::string> TController::PagesRead() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return pagesRead_;
}

void TController::RunSettingsCommand(bool write, bool all) {
    using TEnd = TSettingsOutcome::TEnd;
    TSettingsOutcome outcome;
    outcome.Write = write;
    outcome.All = all;
    outcome.End = TEnd::Finished;

    std::vector<std::string> pages;
    if (all) {
        for (const auto& page : PageOrder())
            if (!write || (page != t3target::PageFlags && page != t3target::PageHistory))
                pages.push_back(page);
    } else {
        pages.push_back(CurrentPage());
    }
    // The pages the message names: those with something to read or write.
    auto hasOperation = [&](const std::string& page) {
        const auto it = pages_.find(page);
        return it != pages_.end() && (write ? it->second.Writer : it->second.Reader);
    };

    // A cancel given before this command (after the last one) is not for it:
    // the window offers Cancel only once it has been told below.
    settingsCancelled_.store(false);
    device_->Watch(UnitLostAfter, [this] { return settingsCancelled_.load(); });
    output_.PutText(t3target::Cancel, "true");
    if (all)
        BeginBusy();
    std::exception_ptr error;
    try {
        for (const auto& page : pages) {
            if (Aborted.load())
                break;
            if (all) {
                SetCurrentPage(page);
                output_.PutText({page, ""}, t3verb::Show);
                // Earlier pages' values may have changed this one (the GPRS
                // switch drives the events page).
                RefreshValues();
            }
            RunPageOperation(write);
            // A stop makes the page's exchanges give up: it is not done.
            if (hasOperation(page) && !Aborted.load())
                outcome.Done.push_back(page);
        }
    } catch (const ECommandCancelled&) {
        outcome.End = TEnd::Cancelled;
    } catch (const std::exception& e) {
        outcome.End = TEnd::Failed;
        outcome.Reason = FailureReason(e);
        outcome.LineFailure = IsLineFailure(e);
        error = std::current_exception();
    } catch (...) {
        outcome.End = TEnd::Failed;
        outcome.Reason = "Ошибка";
        error = std::current_exception();
    }
    device_->Unwatch();
    if (outcome.End == TEnd::Finished && Aborted.load())
        outcome.End = TEnd::Stopped;
    for (const auto& page : pages)
        if (hasOperation(page) &&
            std::find(outcome.Done.begin(), outcome.Done.end(), page) == outcome.Done.end())
            outcome.NotDone.push_back(page);

    output_.PutText(t3target::Cancel, "false");
    if (all) {
        EndBusy();
        if (!write)
            output_.PutText(t3target::PageTree, "true");
    }
    // Never "…завершено" after a failure: the message says what ended the
    // command and which pages it did not reach.
    const std::string message = SettingsOutcomeMessage(outcome);
    if (!message.empty())
        output_.PutMessage(message);
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        settingsOutcome_ = outcome;
        if (!write)
            pagesRead_.insert(outcome.Done.begin(), outcome.Done.end());
    }
    if (error)
        std::rethrow_exception(error);
}
