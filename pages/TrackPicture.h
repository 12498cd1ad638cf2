// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The track drawn with a painter, the same on screen (TTrackView) and in a
// PNG or SVG file: the fixes in an equirectangular projection, the line
// broken between segments (TrackSegments), the event records, the first and
// last points and the one chosen marked, a scale bar and the north. Qt Gui
// only, so t3cli draws the same picture without a window.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "export/TrackGeometry.h"
#include "export/TrackPoint.h"

class QPainter;

struct TTrackPictureColours {
    QColor background = Qt::white;
    QColor frame = QColor(160, 160, 160);
    QColor text = Qt::black;
    QColor placeholder = QColor(128, 128, 128);
};

class TTrackPicture {
  public:
    // The slots of the track, oldest first. Only fixes are drawn, in the
    // segments of TrackSegments(points, gapSeconds).
    void SetTrack(const std::vector<TTrackPoint>& points, int gapSeconds);
    // A line above the track; none by default.
    void SetTitle(const QString& title);
    // Fits the track into a picture of this size, in pixels.
    void Place(const QSizeF& size);
    // Draws the picture, the point of record `highlight` marked (-1: none).
    void Paint(QPainter& painter, const TTrackPictureColours& colours, int highlight) const;

    int FixCount() const { return static_cast<int>(drawn_.size()); }
    // The drawn point of a record; -1 when it is not drawn.
    int IndexOf(int address) const;
    // The drawn point nearest to `at` within `radius` pixels; -1 for none.
    int IndexAt(const QPointF& at, double radius) const;
    const TTrackPoint& Point(int index) const;
    std::optional<QPointF> PointPosition(int address) const;
    // The scale bar drawn at the size placed.
    TScaleBar ScaleBar() const;
    // Where the segments begin: indexes of drawn points.
    std::vector<int> SegmentStarts() const;

  private:
    struct TDrawn {
        TTrackPoint point;
        TGeoPoint geo;
        bool breakBefore = false;  // the first point of a segment
        QPointF at;
    };

    QRectF PlotRect() const;

    std::vector<TDrawn> drawn_;
    TTrackProjection projection_;
    QSizeF size_{420, 320};
    QString title_;
};

enum class TTrackPictureFormat { Unknown, Png, Svg };

// By the file name's extension, letter case ignored.
TTrackPictureFormat TrackPictureFormatOfPath(const std::string& path);

// The first and last local time of a track's fixes, the day written once
// when both fall on it: "08.01.2024 07:00:23 — 17:25:23"; empty for a track
// without fixes.
QString TrackPeriodText(const std::vector<TTrackPoint>& points);
// A line for the picture of a whole track: its period and its length
// ("08.01.2024 07:00:23 — 17:25:23, 236.35 км"); empty without fixes.
QString TrackPictureCaption(const std::vector<TTrackPoint>& points);

// The picture of `points` (segments as SetTrack makes them) as a PNG or
// SVG file of `size` pixels, light
// colours whatever the desktop's, written atomically; the file's extension
// chooses the format. False with the reason in `error`. Needs a
// QGuiApplication.
bool WriteTrackPicture(const std::string& path, const std::vector<TTrackPoint>& points,
                       int gapSeconds, const QSize& size, const QString& title, int highlight,
                       std::string& error);
