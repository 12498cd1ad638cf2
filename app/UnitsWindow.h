// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "registry/RegistryRecords.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TDialogs;
class TUnitRegistry;
class TdlgCompare;
class TformMain;

// "Блоки" (menu "Файл"): the units the registry knows, with a filter; the
// chosen unit's timeline (its sessions, what each did, what each settings
// record changed); and, for a recorded configuration, showing it, comparing
// it with another or with the unit on the line, saving it as a settings
// file, or writing it into the connected unit through the window's own write
// (its checks first, a read-back after).
class TformUnits : public QDialog {
    Q_OBJECT

  public:
    TformUnits(TformMain& window, TDialogs& dialogs);
    ~TformUnits() override;

    // Reads the units list again; the filter and the unit chosen stay.
    void Refresh();
    void SelectUnit(const QString& imei);
    QString SelectedUnit() const;

    // ---- the commands (also for tests) ----
    void ShowConfiguration();
    void CompareConfigurations();
    // Opens the compare window with the configuration as its source, the
    // unit read first.
    void CompareWithUnit();
    void SaveConfiguration();
    void WriteConfiguration();

    QTreeWidget* UnitsList() const { return units_; }
    QTreeWidget* Timeline() const { return timeline_; }
    QLineEdit* Filter() const { return filter_; }
    QLabel* Status() const { return status_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // A settings record the timeline's selection names.
    std::vector<TRecordedConfiguration> SelectedConfigurations();
    // What the window says of passwords sealed under another key.
    QString UnknownSecretsText(const TRecordedConfiguration& c);
    void ApplyFilter();
    void LoadTimeline();
    void UpdateButtons();
    void RetranslateUi();
    bool OpenRegistry();
    TdlgCompare& CompareDialog();
    // The differences between two settings files, in a dialog of their own.
    void ShowDifferences(const QString& caption, const QString& left, const QString& right,
                         const std::vector<TSettingsDifference>& differences);
    // The window's read or write of settings has been recorded.
    void OnSettingsRecorded(const QString& kind, const QByteArray& settings, bool complete);

    TformMain& window_;
    TDialogs& dialogs_;
    std::unique_ptr<TUnitRegistry> registry_;
    std::vector<TUnitRow> rows_;

    QLineEdit* filter_ = nullptr;
    QLabel* lbFilter_ = nullptr;
    QTreeWidget* units_ = nullptr;
    QTreeWidget* timeline_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* btnRefresh_ = nullptr;
    QPushButton* btnShow_ = nullptr;
    QPushButton* btnCompare_ = nullptr;
    QPushButton* btnCompareUnit_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnWrite_ = nullptr;
    QTimer* refresh_ = nullptr;
    TdlgCompare* compare_ = nullptr;  // when the window has none of its own

    // What the window's next recorded read or write is awaited for.
    enum class TAwait { Nothing, Write, ReadBack };
    TAwait await_ = TAwait::Nothing;
    bool filtered_ = false;  // rows are hidden by the filter
    bool sized_ = false;     // the splitter has had its first sizes
    TRecordedConfiguration awaited_;
    QStringList writtenSections_;
};
