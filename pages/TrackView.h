#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "export/TrackGeometry.h"
#include "export/TrackPoint.h"

// One line about a point of the track: its record, local time, speed and,
// for a 3D fix, altitude.
QString TrackPointSummary(const TTrackPoint& point);

// The track of history records drawn on a plain background, without map
// tiles (it must work offline): an equirectangular projection fitted to
// the widget, the line through the fixes (a slot without one breaks it),
// event records marked, the first and last points marked, a scale bar and
// the north. A click on a point, or the arrow keys, choose its record;
// the page marks the record chosen in its list.
class TTrackView : public QWidget {
    Q_OBJECT

  public:
    explicit TTrackView(QWidget* parent = nullptr);

    // The slots of the track, oldest first. Only fixes are drawn.
    void SetTrack(const std::vector<TTrackPoint>& points);
    // The record whose point is marked; -1 for none. Emits nothing.
    void SetHighlight(int address);
    int Highlight() const { return highlight_; }
    int FixCount() const { return static_cast<int>(drawn_.size()); }
    // Where a record's point is drawn now; nothing when it is not drawn.
    std::optional<QPointF> PointPosition(int address) const;
    // The length of the scale bar drawn now, in metres.
    double ScaleBarMetres() const;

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

    struct TDrawn {
        TTrackPoint point;
        TGeoPoint geo;
        bool breakBefore = false;  // slots without a fix lie between it and the one before
        QPointF at;
    };

    void Place();
    QRectF PlotRect() const;
    int IndexOf(int address) const;
    int IndexAt(const QPointF& at) const;
    void Choose(int index);

    std::vector<TDrawn> drawn_;
    TTrackProjection projection_;
    int highlight_ = -1;
};
