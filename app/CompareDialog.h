// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/SettingsComparison.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TIniFile;
class TScratchPages;
class TformIncl;
class TformMain;

// What the unit is compared with.
struct TCompareSource {
    // In the header: a settings file's path, or a recorded configuration's
    // unit and date.
    QString name;
    bool recorded = false;  // a configuration from the units registry, not a file
    // Values it cannot give ("section/key": a password sealed under another
    // registry key): shown as unknown, never written.
    QStringList unknown;
    // Reads the compared pages from the unit first, without asking: the
    // comparison is with the unit as it is now.
    bool readFirst = false;
};

// "Сравнить с файлом…": every parameter of the settings pages beside a
// settings file's, the ones that differ marked, with a filter for only
// those; "Записать отличия" writes only the lines that differ, through the
// pages' own writers, and reads them back. The unit's side is what the
// window's pages show after a read. Not modal: the session's cancel (Esc in
// the main window, or the dialog's own button) stays at hand.
class TdlgCompare : public QDialog {
    Q_OBJECT

  public:
    explicit TdlgCompare(TformMain& window);
    ~TdlgCompare() override;

    // Asks for a settings file, checks it as "Загрузить" does, offers to read
    // the pages first that were not read in this session, and shows the table.
    void ChooseAndCompare();
    // The same for contents already at hand (a settings file's, or any
    // recorded configuration in that form), named `source` in the header.
    // False when the pages refuse them (said in an error box).
    bool CompareWith(const QString& source, std::unique_ptr<TIniFile> contents);
    bool CompareWith(const TCompareSource& source, std::unique_ptr<TIniFile> contents);
    const TCompareSource& Source() const { return source_; }

    // Compares anew: the pages as they show the unit now, with the contents.
    void Refresh();
    // Writes the lines that differ, then reads their pages back and compares.
    void WriteDifferences();
    // Reads the compared pages from the unit (blanked first), then compares.
    void ReadPages(const std::vector<std::string>& pages);

    // Whether a read or write of the dialog runs on the session.
    bool Running() const { return run_ != nullptr; }
    const TSettingsComparison& Comparison() const { return comparison_; }
    // What the last write of the differences did to each value it sent
    // ("page.section/key" in lower case -> the text of the column "Запись").
    const std::map<QString, QString>& Results() const { return results_; }

  protected:
    void reject() override;
    void changeEvent(QEvent* event) override;

  private:
    struct TRun;
    void RetranslateUi();
    void ShowTable();
    void ApplyFilter();
    void UpdateButtons();
    // The compared pages not read from the unit in this session.
    std::vector<std::string> UnreadPages() const;
    // The compared pages of the window, in its order.
    std::vector<TformIncl*> ComparedPages() const;
    // The unit's values held by the window's pages, the contents over them:
    // what the pages make of the contents where they say nothing keeps what
    // the page shows.
    std::unique_ptr<TIniFile> Merged() const;
    // Runs `run` on the session's worker with the pages as they are when it
    // takes it; Poll sees it end. False when the session has ended.
    bool Post(std::shared_ptr<TRun> run);
    void TryPost();
    void Poll();
    void Finish();
    void FinishRead(TRun& run);
    void FinishWrite(TRun& run);

    TformMain& window_;
    std::unique_ptr<TScratchPages> scratch_;
    TCompareSource source_;
    std::unique_ptr<TIniFile> contents_;
    TSettingsComparison comparison_;
    std::map<QString, QString> results_;
    std::shared_ptr<TRun> run_;

    QLabel* lbSource_ = nullptr;
    QLabel* lbUnit_ = nullptr;
    QCheckBox* cbOnlyDifferences_ = nullptr;
    QTableWidget* sgCompare_ = nullptr;
    QLabel* lbStatus_ = nullptr;
    QPushButton* btnRead_ = nullptr;
    QPushButton* btnWrite_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QTimer* poll_ = nullptr;
};
