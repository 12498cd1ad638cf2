// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UnattendedDialogs.h"

#include <QDialog>
#include <cstdio>

namespace {

// "t3config: KIND: TEXT" as a command-line program says it; a caption other
// than the program's own names the box it came from.
void Say(const char* kind, const QString& caption, const QString& text) {
    // Example: a warning with caption "Port" and text "busy" becomes "t3config: warning: Port:
    // busy"; with an empty kind and the caption "T3config" it is just "t3config: busy".
    QString line = QStringLiteral("t3config: ");
    if (*kind)
        line += QString::fromLatin1(kind) + QStringLiteral(": ");
    if (!caption.isEmpty() && caption != QLatin1String("T3config"))
        line += caption + QStringLiteral(": ");
    line += text;
    // The text goes through "%s", so a percent sign in it is not read as a format.
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

const char* Name(TDialogs::TButton b) {
    switch (b) {
        case TDialogs::Ok:
            return "OK";
        case TDialogs::Cancel:
            return "Cancel";
        case TDialogs::Yes:
            return "Yes";
        case TDialogs::No:
            return "No";
    }
    // Reached by a value that is none of the four buttons, such as two of them combined.
    return "?";
}

}  // namespace

void TUnattendedDialogs::Message(QWidget*, const QString& text, const QString& caption) {
    Say("", caption, text);
}

void TUnattendedDialogs::Warning(QWidget*, const QString& text, const QString& caption) {
    Say("warning", caption, text);
}

void TUnattendedDialogs::Error(QWidget*, const QString& text, const QString& caption) {
    Say("error", caption, text);
}

TDialogs::TButton TUnattendedDialogs::DefaultAnswer(int buttons, int defaultButton) {
    // A default that the box does not offer is ignored. With Yes and No offered, default No gives
    // No, while default 0 or Cancel falls through to the loop and gives Yes.
    if (defaultButton & buttons)
        return static_cast<TButton>(defaultButton & buttons);
    for (TButton b : {Yes, Ok, No, Cancel})
        if (buttons & b)
            return b;
    return Ok;
}

TDialogs::TButton TUnattendedDialogs::Question(QWidget*, const QString& text,
                                               const QString& caption, int buttons,
                                               int defaultButton) {
    const TButton answer = DefaultAnswer(buttons, defaultButton);
    // The chosen answer is logged with the question, as in "text -> Yes".
    Say("question", caption, text + QStringLiteral(" -> ") + QString::fromLatin1(Name(answer)));
    return answer;
}

QString TUnattendedDialogs::SaveFileName(QWidget*, const QString& caption, const QString&,
                                         const QString&, const QString&, QString*) {
    Say("file dialog", caption, QStringLiteral("cancelled"));
    // An empty path is what callers take as cancelled; the selected filter is left untouched.
    return {};
}

QString TUnattendedDialogs::OpenFileName(QWidget*, const QString& caption, const QString&,
                                         const QString&, QString*) {
    Say("file dialog", caption, QStringLiteral("cancelled"));
    return {};
}

int TUnattendedDialogs::Exec(QDialog& dialog) {
    // The match is by object name, which the TdlgSplash constructor sets; changing it there alone
    // would have the connection dialog cancelled here.
    if (dialog.objectName() == QLatin1String("dlgSplash"))
        return dialog.exec();
    Say("dialog", dialog.objectName(), QStringLiteral("cancelled"));
    return QDialog::Rejected;
}
