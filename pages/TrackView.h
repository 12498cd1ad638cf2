// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "export/TrackPoint.h"
#include "pages/TrackPicture.h"

// One line about a point of the track: its record, local time, position
// (degrees to 5 decimals, about a metre), speed (one decimal) and, for a
// 3D fix, altitude (whole metres).
QString TrackPointSummary(const TTrackPoint& point);

// The track of history records drawn on a plain background, without map
// tiles (it must work offline): TTrackPicture fitted to the widget, in the
// desktop's colours. A click on a point, or the arrow keys, choose its
// record; the page marks the record chosen in its list.
class TTrackView : public QWidget {
    Q_OBJECT

  public:
    explicit TTrackView(QWidget* parent = nullptr);

    // The slots of the track, oldest first. Only fixes are drawn, in the
    // segments of the default gap (the page has no setting for it).
    void SetTrack(const std::vector<TTrackPoint>& points);
    // The record whose point is marked; -1 for none. Emits nothing.
    void SetHighlight(int address);
    int Highlight() const { return highlight_; }
    int FixCount() const { return picture_.FixCount(); }
    // Where a record's point is drawn now; nothing when it is not drawn.
    std::optional<QPointF> PointPosition(int address) const;
    // The length of the scale bar drawn now, in metres.
    double ScaleBarMetres() const;
    // The track shown, as a file: PNG or SVG by the extension, at least
    // 1000 pixels wide, in the view's proportions, the chosen point marked.
    // False with the reason in `error`.
    bool SavePicture(const std::string& path, const QString& title, std::string& error) const;

    QSize sizeHint() const override { return {420, 320}; }
    QSize minimumSizeHint() const override { return {160, 100}; }

  signals:
    // A point was clicked, or chosen with the keys.
    void PointClicked(int address);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void RetranslateUi();

    int IndexAt(const QPointF& at) const;
    void Choose(int index);

    std::vector<TTrackPoint> points_;
    TTrackPicture picture_;
    int highlight_ = -1;
};
