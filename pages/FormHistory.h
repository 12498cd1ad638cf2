// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "export/TrackPoint.h"
#include "pages/HistoryDownloadDialog.h"
#include "pages/PageBase.h"

namespace Ui {
class formHistory;
}

class QTreeWidget;
class QTreeWidgetItem;
class QTimer;
class TTrackCharts;
class TTrackView;
class THistoryDownload;

// The history page: one page of the unit's history records in `lv1`,
// paging back and forth, the erase with its three questions, the pointer
// of history not yet transmitted, the export of the page shown (Excel or
// CSV), the download of the whole ring into a track file, and the track
// beside the list: the page's records, or the whole history downloaded.
class TformHistory : public TformIncl {
    Q_OBJECT

  public:
    static constexpr int BaseColumns = 10;
    static constexpr int WideColumns = 14;

    explicit TformHistory(QWidget* parent = nullptr);
    ~TformHistory() override;

    // Only the record list is emptied; the pointer fields and the
    // coordinate format keep their state.
    void ClearValues() override;
    void LoadFromIni(const TIniFile& ini) override;
    void SaveToIni(TIniFile& ini) override;
    // The column set by the unit's build: 14 columns for newer units.
    void SetupForUnit(const TController& controller) override;

    // ---- the commands (the page's buttons) ----
    void PageBack();
    void PageForward();
    void Erase();
    void Pointer();
    void ExportPage();
    void DownloadAll();
    // The track shown as a picture file (PNG or SVG).
    void SaveTrackImage();

    // Builds the base (10) or the extended (14) column set; the rows
    // already listed keep each cell under its title.
    void SetColumnSet(int columns);

    // ---- for tests and screenshots ----
    QTreeWidget* List() const;
    TTrackView* TrackView() const;
    TTrackCharts* TrackCharts() const;
    // The download the page keeps across connections (null before the first).
    std::shared_ptr<THistoryDownload> Download() const { return download_; }
    TdlgHistoryDownload* DownloadDialog() const { return dialog_; }
    // Whether the track shows the whole history downloaded rather than the page.
    bool TrackShowsDownload() const;
    void ShowDownloadTrack(bool whole);
    // Redraws the track from the list now (it follows the list by itself,
    // after the event loop has run).
    void RefreshTrack();

  protected:
    void Retranslate() override;

  private:
    // The list's column titles in the language in force.
    void RetranslateTitles();
    // Alt+Left and Alt+Right page back and forth.
    void SetPagingKeys();

  private:
    std::vector<TTrackPoint> PagePoints() const;
    void ScheduleTrackRefresh();
    void ShowTrack(const std::vector<TTrackPoint>& points);
    void OnListSelection();
    void OnTrackPoint(int address);
    void ShowInfo();
    QTreeWidgetItem* ItemOf(int address) const;
    void SaveTrack();
    bool Running() const;

    std::unique_ptr<Ui::formHistory> ui_;
    // Kept across connections: a download broken off goes on next time.
    std::shared_ptr<THistoryDownload> download_;
    // The downloaded track, taken once the download command had ended.
    std::vector<TTrackPoint> downloadPoints_;
    std::vector<TTrackPoint> shownPoints_;
    QPointer<TdlgHistoryDownload> dialog_;
    QTimer* trackRefresh_ = nullptr;
};
