/*
 * Hands the session's messages, panel texts and log entries to the main window; log text goes on
 * untranslated, since AppendLog keeps the source.
 */
#include "app/OutputApplier.h"

#include <QApplication>
#include <QPlainTextEdit>

#include "app/MainWindow.h"
#include "pages/Dialogs.h"
#include "pages/SessionTexts.h"

void TWindowOutput::ShowMessage(const QString& text) {
    // Takes the untranslated text, which it classifies and translates itself.
    window_.ShowIfFailure(text);
    window_.Dialogs().Message(&window_, t3text::Shown(text), QApplication::applicationName());
}

bool TWindowOutput::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= TformMain::PanelCount)
        return false;
    window_.SetPanelText(panel, t3text::Shown(text));
    return true;
}

void TWindowOutput::AppendLog(const QString& text) {
    window_.AppendLog(text);
}
