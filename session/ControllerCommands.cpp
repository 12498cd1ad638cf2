// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The worker thread's command operations that are not page operations.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "session/Controller.h"
#include "session/Targets.h"

// Maps command codes to controller methods and holds the device commands that are not page reads
// or writes. The worker loop adopts a snapshot before running a code, and HistoryPointer and
// SleepMode take their input from values_.
void TController::RegisterBuiltins() {
    operations_[cmdReadPage] = [](TController& c) { c.ReadPage(); };
    operations_[cmdWritePage] = [](TController& c) { c.WritePage(); };
    operations_[cmdReadAll] = [](TController& c) { c.ReadAll(); };
    operations_[cmdWriteAll] = [](TController& c) { c.WriteAll(); };
    operations_[cmdHistoryPointer] = [](TController& c) { c.HistoryPointer(); };
    operations_[cmdResetFlags] = [](TController& c) { c.ResetFlags(); };
    operations_[cmdSleepMode] = [](TController& c) { c.SleepMode(); };
    operations_[cmdHistoryDownload] = [](TController& c) { c.RunPostedHistoryDownload(); };
    RegisterPageOperations();
}

// An empty field reads the pointer and shows the answer; a filled one is checked as hex and
// written. The same device query serves both, the write just appending the digits to its name.
void TController::HistoryPointer() {
    const std::string text = values_.Text(t3target::PageHistory, t3target::HistoryPointer.Control);
    std::string answer;
    if (text.empty()) {
        if (device_->QueryValue("nspoint", answer))
            output_.PutText(t3target::HistoryPointer, answer);
        return;
    }
    bool ok = text.size() <= 8;
    for (char ch : text)
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            ok = false;
    if (ok) {
        try {
            char hex[16];
            // Pads to at least four uppercase digits, so "1f" is sent as "nspoint001F"; the
            // eight-digit limit above keeps the result well inside the buffer.
            std::snprintf(hex, sizeof hex, "%04lX", std::strtoul(text.c_str(), nullptr, 16));
            ok = device_->QueryValue(std::string("nspoint") + hex, answer);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok)
        Log("Ошибка при записи указателя не переданной истории!");
}

void TController::ResetFlags() {
    device_->ResetFlags();
}

void TController::SleepMode() {
    const auto down = [this](const char* button) {
        return values_.Down(t3target::PageEvents, button);
    };
    try {
        // Modem errors end here in the log; other exceptions reach the caller.
        device_->WriteSleepMode(down("btnDontsleep00"), down("btnDontsleep0F"),
                                down("btnDontsleepFF"), down("btnDontsleepF0"));
    } catch (const TModemException& e) {
        Log(e.what());
    }
}
