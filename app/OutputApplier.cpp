#include "app/OutputApplier.h"

#include <QApplication>
#include <QPlainTextEdit>

#include "app/MainWindow.h"
#include "pages/Dialogs.h"

void TWindowOutput::ShowMessage(const QString& text) {
    window_.Dialogs().Message(&window_, text, QApplication::applicationName());
}

bool TWindowOutput::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= TformMain::PanelCount)
        return false;
    window_.SetPanelText(panel, text);
    return true;
}

void TWindowOutput::AppendLog(const QString& text) {
    window_.Log().appendPlainText(text);
}
