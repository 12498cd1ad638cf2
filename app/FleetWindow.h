// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Парк": a fleet run as a table, one row per unit: opened from a report
// file, or live while a run started here goes (t3cli fleet with the same
// options as on the command line, its events read as they come).

#include <QProcess>
#include <QString>
#include <QWidget>
#include <memory>

#include "fleet/FleetRows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDialogs;

class TformFleet : public QWidget {
    Q_OBJECT
  public:
    // `cli`: the t3cli that runs the fleet.
    TformFleet(TDialogs& dialogs, QString cli, QWidget* parent = nullptr);
    ~TformFleet() override;

    // The report FILE (.csv or .json) in the table; false, said in a box,
    // when it does not read.
    bool OpenReport(const QString& path);
    // Starts `t3cli fleet OPTIONS` with the options as typed; false when a
    // run is going or the options are empty or do not split into words.
    bool Start();
    // Stops the run as Ctrl+C does: each line closes its session, the
    // report is written.
    void Stop();
    bool Running() const;
    const TFleetRows& Rows() const { return rows_; }

    // The t3cli beside this program (or in the build tree), else on PATH.
    static QString DefaultCli();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void RetranslateUi();
    void ChooseReport();
    void ReadEvents();
    void Finished(int exitCode, QProcess::ExitStatus status);
    void ShowAll();
    void ShowRow(int row);
    void ShowSummary();
    QString StepText(const TFleetRow& row) const;
    QString StateText(const TFleetRow& row) const;

    TDialogs& dialogs_;
    QString cli_;
    QLineEdit* options_;
    QLabel* optionsLabel_;
    QPushButton* start_;
    QPushButton* stop_;
    QPushButton* open_;
    QTableWidget* table_;
    QLabel* summary_;
    std::unique_ptr<QProcess> process_;
    QByteArray pending_;  // a line of events not yet whole
    QString failure_;     // what the run said when it ended without its events
    TFleetRows rows_;
};
