// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowOutput.h"

#include <QApplication>
#include <QPlainTextEdit>

#include "app/MainWindow.h"
#include "ui/Dialogs.h"
#include "ui/SessionTexts.h"

// Hands the output applier's messages, panel texts and log lines to the main window; messages and
// panel texts go through t3text::Shown first, log lines as they come.
void TWindowOutput::ShowMessage(const QString& text) {
    window_.ShowIfFailure(text);
    window_.Dialogs().Message(&window_, t3text::Shown(text), QApplication::applicationName());
}

bool TWindowOutput::SetPanelText(int panel, const QString& text) {
    // A panel number out of range changes nothing and returns false.
    if (panel < 0 || panel >= TformMain::PanelCount)
        return false;
    window_.SetPanelText(panel, t3text::Shown(text));
    return true;
}

void TWindowOutput::AppendLog(const QString& text) {
    window_.AppendLog(text);
}
