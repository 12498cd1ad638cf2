// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// history --all --out FILE.png|FILE.svg: the downloaded track as a picture,
// drawn by the history page's own painter on an offscreen Qt application.
#include <QApplication>

#include "cli/CliPages.h"
#include "cli/HistoryFile.h"
#include "export/TrackPoint.h"
#include "pages/TrackPicture.h"

namespace {

// Large enough to read a day's track in; the proportions of a screen.
constexpr int kWidth = 1200;
constexpr int kHeight = 900;

}  // namespace

bool IsTrackPicturePath(const std::string& path) {
    return TrackPictureFormatOfPath(path) != TTrackPictureFormat::Unknown;
}

bool WriteHistoryPicture(const std::string& path, const std::vector<THistorySlot>& records,
                         const std::string& name, int gapSeconds, std::string& error) {
    const auto app = CliQtApplication();
    std::vector<TTrackPoint> points;
    points.reserve(records.size());
    for (const THistorySlot& record : records)
        points.push_back(TrackPointOf(record));
    QString title = QString::fromStdString(name);
    if (const QString caption = TrackPictureCaption(points); !caption.isEmpty())
        title += QStringLiteral(": ") + caption;
    return WriteTrackPicture(path, points, gapSeconds, QSize(kWidth, kHeight), title, -1, error);
}
