// Page reads and writes: busy marks, the current page's reader or writer,
// and the read-all / write-all loops over the pages in window order.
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
    output_.PutText(t3target::Cursor, "crHourGlass");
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
    output_.PutText(t3target::Cursor, "crDefault");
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

void TController::ReadPage() {
    RunPageOperation(false);
}

void TController::WritePage() {
    RunPageOperation(true);
}

void TController::ReadAll() {
    BeginBusy();
    auto finish = [this] {
        EndBusy();
        output_.PutText(t3target::PageTree, "true");
        output_.PutMessage("Чтение настроек завершено");
    };
    try {
        for (const auto& page : PageOrder()) {
            if (Aborted.load())
                break;
            SetCurrentPage(page);
            output_.PutText({page, ""}, "Show");
            // Earlier pages' values may have changed this one (the GPRS
            // switch drives the events page).
            RefreshValues();
            ReadPage();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TController::WriteAll() {
    BeginBusy();
    auto finish = [this] {
        EndBusy();
        output_.PutMessage("Запись настроек завершена");
    };
    try {
        for (const auto& page : PageOrder()) {
            if (Aborted.load())
                break;
            if (page == t3target::PageFlags || page == t3target::PageHistory)
                continue;
            SetCurrentPage(page);
            output_.PutText({page, ""}, "Show");
            RefreshValues();
            WritePage();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
