// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every modal box and file dialog of the program goes through this one
// interface, so that tests answer them instead of blocking in exec().
class TDialogs {
  public:
    enum TButton { Ok = 1, Cancel = 2, Yes = 4, No = 8 };

    virtual ~TDialogs() = default;

    // A message with one OK button.
    virtual void Message(QWidget* parent, const QString& text, const QString& caption) = 0;
    virtual void Warning(QWidget* parent, const QString& text, const QString& caption) = 0;
    virtual void Error(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A question with the given buttons (an OR of TButton); the one pressed.
    // Closing the box counts as Cancel when offered, else as No.
    // `defaultButton` is the one Enter presses (0: the toolkit's choice,
    // which is the accepting one).
    virtual TButton Question(QWidget* parent, const QString& text, const QString& caption,
                             int buttons, int defaultButton = 0) = 0;
    // A file to write; empty when cancelled. `filter` in Qt's form
    // ("Файл настроек (*.ini)"); `selectedFilter` in/out, may be null.
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix,
                                 QString* selectedFilter = nullptr) = 0;
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter, QString* selectedFilter = nullptr) = 0;
    // Runs a modal dialog of the program's own; its QDialog result.
    virtual int Exec(QDialog& dialog) = 0;
};

// The real boxes and dialogs.
class TQtDialogs : public TDialogs {
  public:
    void Message(QWidget* parent, const QString& text, const QString& caption) override;
    void Warning(QWidget* parent, const QString& text, const QString& caption) override;
    void Error(QWidget* parent, const QString& text, const QString& caption) override;
    TButton Question(QWidget* parent, const QString& text, const QString& caption, int buttons,
                     int defaultButton = 0) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, const QString& defaultSuffix,
                         QString* selectedFilter) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, QString* selectedFilter) override;
    int Exec(QDialog& dialog) override;
};
