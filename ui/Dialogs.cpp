// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Puts the TDialogs interface on Qt's modal boxes, each call blocking until the user answers.
// Callers deal in TButton bits alone: Question turns them into Qt's buttons with ToQt and maps the
// pressed one back. The two bit sets have different values, so a new button needs its line in ToQt
// and its case in that switch.
QMessageBox::StandardButtons ToQt(int buttons) {
    QMessageBox::StandardButtons b;
    if (buttons & TDialogs::Ok)
        b |= QMessageBox::Ok;
    if (buttons & TDialogs::Cancel)
        b |= QMessageBox::Cancel;
    if (buttons & TDialogs::Yes)
        b |= QMessageBox::Yes;
    if (buttons & TDialogs::No)
        b |= QMessageBox::No;
    return b;
}

}  // namespace

void TQtDialogs::Message(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text);
}

void TQtDialogs::Warning(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::warning(parent, caption, text);
}

void TQtDialogs::Error(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::critical(parent, caption, text);
}

TDialogs::TButton TQtDialogs::Question(QWidget* parent, const QString& text, const QString& caption,
                                       int buttons, int defaultButton) {
    QMessageBox box(QMessageBox::Question, caption, text, ToQt(buttons), parent);
    // Makes Escape and closing the window count as Cancel, whatever other buttons there are.
    if (buttons & Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    // The mask drops a default that is not offered: with Yes|No (12) and Cancel (2) nothing is
    // left and Qt chooses. Pass a single button, as the result is cast to one.
    if (defaultButton & buttons)
        box.setDefaultButton(
            static_cast<QMessageBox::StandardButton>(ToQt(defaultButton & buttons).toInt()));
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Ok;
        case QMessageBox::Yes:
            return Yes;
        case QMessageBox::No:
            return No;
        case QMessageBox::Cancel:
            return Cancel;
        // For a result that is none of the four, the refusing answer is given; it can be No even
        // where No was not offered.
        default:
            return (buttons & Cancel) ? Cancel : No;
    }
}

QString TQtDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix,
                                 QString* selectedFilter) {
    // Built by hand because the static getSaveFileName takes no default suffix.
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);  // asks before overwriting, as Qt does for saves
    // An empty text means no wish, and the dialog starts on its first filter.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // Cancelling returns before the filter is stored, so the caller's last choice survives.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

QString TQtDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter, QString* selectedFilter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter);
}

int TQtDialogs::Exec(QDialog& dialog) {
    return dialog.exec();
}
