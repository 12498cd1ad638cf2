// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "export/TrackPoint.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// Speed and altitude of the track's fixes over time, below the track
// view: speed on the left axis, altitude (3D fixes only) on the right, the
// record chosen marked on both. A click on a line chooses the record
// nearest in time.
class TTrackCharts : public QWidget {
    Q_OBJECT

  public:
    explicit TTrackCharts(QWidget* parent = nullptr);

    // The slots of the track, oldest first. Only fixes are drawn.
    void SetTrack(const std::vector<TTrackPoint>& points);
    // The record to mark; -1 for none. Emits nothing.
    void SetHighlight(int address);
    int Highlight() const { return highlight_; }

    // The points of the lines as drawn (a long track is drawn from its envelope).
    int SpeedPointCount() const;
    int AltitudePointCount() const;
    // Whether a mark sits on the record's speed (and altitude) now.
    bool Marked() const;
    QChartView* View() const { return view_; }

    QSize sizeHint() const override { return {420, 220}; }
    QSize minimumSizeHint() const override { return {200, 130}; }

  signals:
    void PointClicked(int address);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void RetranslateUi();

    struct TSample {
        qint64 msecs = 0;
        int address = -1;
        double speed = 0;
        bool hasAltitude = false;
        double altitude = 0;
    };

    void OnSeriesClicked(const QPointF& at);
    void FitAxes();

    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QLineSeries* speed_ = nullptr;
    QLineSeries* altitude_ = nullptr;
    QScatterSeries* speedMark_ = nullptr;
    QScatterSeries* altitudeMark_ = nullptr;
    QDateTimeAxis* time_ = nullptr;
    QValueAxis* speedAxis_ = nullptr;
    QValueAxis* altitudeAxis_ = nullptr;
    std::vector<TSample> samples_;
    std::pair<double, double> speedRange_{0, 10};
    std::pair<double, double> altitudeRange_{0, 100};
    int highlight_ = -1;
};
