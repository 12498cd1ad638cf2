// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "firmware/HexPreview.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDialogs;

// The firmware file dialog of the service procedure: the hex file's path,
// a browse button and the preview grid of its rows (the row key in the
// fixed column, the data pairs under the titles 00 to 0F). OK is refused,
// with a message naming the line, for a file whose records do not check
// out; an empty path is accepted (the service procedure then only ends
// the session).
class TformUpdateInsertion : public QDialog {
    Q_OBJECT

  public:
    static constexpr int DataColumns = 16;
    static constexpr int StartRows = 9;  // the grid's rows at start, titles included

    TformUpdateInsertion(TDialogs& dialogs, QWidget* parent = nullptr);

    // Where the browse dialog starts (the folder used last, else home).
    void SetStartFolder(const QString& folder) { startFolder_ = folder; }
    QString Path() const;
    // The grid's data rows (rows 1 to N), as the service procedure takes them.
    std::vector<THexRow> GridRows() const;
    // Fills the grid from a hex file; the preview read.
    const THexPreview& LoadFile(const QString& path);

  signals:
    // A file was chosen in the browse dialog (the window remembers its folder).
    void FileChosen(const QString& path);

  public slots:
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void RetranslateUi();
    void Browse();
    void ShowPreview(const THexPreview& preview);

    TDialogs& dialogs_;
    QString startFolder_;
    THexPreview preview_;

    QGroupBox* group_ = nullptr;
    QLabel* lbPath;
    QLineEdit* etPath;
    QPushButton* RzBitBtn1;
    QTableWidget* sgHex;
    QLabel* lbFault;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
