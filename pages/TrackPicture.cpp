// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/TrackPicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <ctime>

#include "device/HistoryRow.h"
#include "export/TrackFile.h"
#include "link/AtomicFile.h"
#include "ui/SessionTexts.h"

namespace {

// Beyond this many points the dots would only blur the line.
constexpr int MaxDots = 1500;

// These colours are constants rather than fields of TTrackPictureColours, so the marks look the
// same in a dark desktop theme and in a saved file.
const QColor TrackColour(25, 95, 200);
const QColor EventColour(235, 130, 0);
const QColor StartColour(30, 150, 60);
const QColor EndColour(205, 35, 35);
const QColor HighlightColour(200, 0, 160);

// A caption with a light halo, readable over the line, beside the point:
// to its right, or to its left where the right has no room.
void DrawCaption(QPainter& p, const QPointF& point, const QString& text, const QColor& colour,
                 const QRectF& bounds) {
    // The metrics come from the painter's current font, so the font must be set before the caption
    // is drawn.
    const QFontMetricsF fm(p.font());
    const double width = fm.horizontalAdvance(text);
    QPointF at = point + QPointF(9, -7);
    // drawText() takes the left end of the baseline, so the flip needs the text's width. With a
    // point at x = 380, a width of 60 and a right bound of 417, the text would start at 389 and
    // reach 452 with its margin; it is moved to 380 - 9 - 60 = 311 and ends 9 pixels left of the
    // point.
    if (at.x() + width + 3 > bounds.right())
        at.setX(point.x() - 9 - width);
    // A caption that would cross the top goes below the point: at y = 10 with an ascent of 12 the
    // baseline moves from 3 to 29, which puts the top of the text 7 pixels under the point.
    if (at.y() - fm.ascent() - 1 < bounds.top())
        at.setY(point.y() + 7 + fm.ascent());
    const QRectF box(at.x(), at.y() - fm.ascent(), width, fm.height());
    p.save();
    p.setPen(Qt::NoPen);
    QColor halo = Qt::white;
    halo.setAlpha(200);
    p.setBrush(halo);
    p.drawRoundedRect(box.adjusted(-3, -1, 3, 1), 3, 3);
    p.setPen(colour);
    p.drawText(at, text);
    p.restore();
}

// The white outline keeps a mark distinct from the line and from marks it overlaps. The pen is
// centred on the edge, so radius 6 gives a coloured disc of 5 inside a ring that reaches 7.
void DrawMarker(QPainter& p, const QPointF& at, const QColor& colour, double radius) {
    p.save();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
    p.restore();
}

}  // namespace

// Flattens the segments into one list and keeps their borders only as breakBefore: segments
// {0,1,2} and {5,6} become five drawn points with breaks at 0 and 3. Indexes into drawn_ therefore
// differ from indexes into `points`. The points are copied, so the caller's vector need not
// outlive the call.
void TTrackPicture::SetTrack(const std::vector<TTrackPoint>& points, int gapSeconds) {
    drawn_.clear();
    for (const auto& segment : TrackSegments(points, gapSeconds)) {
        for (std::size_t i : segment) {
            TDrawn d;
            d.point = points[i];
            d.geo = {d.point.latitude, d.point.longitude};
            d.breakBefore = i == segment.front();
            drawn_.push_back(std::move(d));
        }
    }
    // The new points have no positions until they are projected, and the scale depends on all of
    // them together.
    Place(size_);
}

void TTrackPicture::SetTitle(const QString& title) {
    title_ = title;
    // Setting or clearing a title changes the top margin in PlotRect(), so the points must be
    // fitted again.
    Place(size_);
}

QRectF TTrackPicture::PlotRect() const {
    // Room for the captions of the end points, the title above and, below,
    // the scale bar.
    const double top = title_.isEmpty() ? 26 : 44;
    // At 420 x 320 without a title this leaves 360 x 248 pixels from (30, 26); a title takes 18
    // more from the height.
    return QRectF(QPointF(0, 0), size_).adjusted(30, top, -30, -46);
}

// Caches each point's pixel position in TDrawn::at, which painting and hit testing both read, so a
// click is tested against what was drawn. Whatever changes the size, the points or the title has
// to come through here.
void TTrackPicture::Place(const QSizeF& size) {
    size_ = size;
    std::vector<TGeoPoint> geo;
    geo.reserve(drawn_.size());
    for (const TDrawn& d : drawn_)
        geo.push_back(d.geo);
    const QRectF r = PlotRect();
    projection_ = TTrackProjection::Fit(geo, r.left(), r.top(), r.width(), r.height());
    for (TDrawn& d : drawn_) {
        const TPlanePoint at = projection_.Project(d.geo);
        d.at = QPointF(at.x, at.y);
    }
}

// A negative address means no record and matches nothing. The search is linear, and the first
// point wins if an address occurs twice.
int TTrackPicture::IndexOf(int address) const {
    if (address < 0)
        return -1;
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        if (drawn_[i].point.address == address)
            return static_cast<int>(i);
    return -1;
}

// The plane points are built in the order of drawn_, so the index NearestPoint() returns can be
// used on drawn_ directly.
int TTrackPicture::IndexAt(const QPointF& at, double radius) const {
    std::vector<TPlanePoint> plane;
    plane.reserve(drawn_.size());
    for (const TDrawn& d : drawn_)
        plane.push_back({d.at.x(), d.at.y()});
    return NearestPoint(plane, {at.x(), at.y()}, radius);
}

// A bad index throws std::out_of_range; -1 does too, since the cast turns it into a huge value.
const TTrackPoint& TTrackPicture::Point(int index) const {
    return drawn_.at(static_cast<std::size_t>(index)).point;
}

std::optional<QPointF> TTrackPicture::PointPosition(int address) const {
    const int i = IndexOf(address);
    if (i < 0)
        return std::nullopt;
    return drawn_[static_cast<std::size_t>(i)].at;
}

TScaleBar TTrackPicture::ScaleBar() const {
    return ScaleBarFor(projection_.MetresPerPixel(), PlotRect().width() / 3);
}

std::vector<int> TTrackPicture::SegmentStarts() const {
    std::vector<int> starts;
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        if (drawn_[i].breakBefore)
            starts.push_back(static_cast<int>(i));
    return starts;
}

// Works from the positions Place() left and changes nothing in the picture. Later layers cover
// earlier ones: line, dots, events, ends with captions, highlight, then scale and north.
void TTrackPicture::Paint(QPainter& p, const TTrackPictureColours& colours, int highlight) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(QPointF(0, 0), size_);
    // A one-pixel pen centred on a half coordinate fills exactly one row or column; on whole
    // coordinates antialiasing would smear the frame over two.
    const QRectF area = whole.adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(whole, colours.background);
    p.setPen(QPen(colours.frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);

    const QFontMetricsF fm(p.font());
    if (!title_.isEmpty()) {
        p.setPen(colours.text);
        p.drawText(QPointF(area.left() + 12, area.top() + 8 + fm.ascent()), title_);
    }

    // Returns before front() and back() are used below, which need at least one point. The
    // painter's state is restored on this path as well.
    if (drawn_.empty()) {
        p.setPen(colours.placeholder);
        p.drawText(whole, Qt::AlignCenter | Qt::TextWordWrap,
                   QCoreApplication::translate("TTrackView", "Нет записей с координатами"));
        p.restore();
        return;
    }

    // The track, broken between segments. Points closer than a pixel to
    // the last one drawn add nothing to the line: a long track is drawn as
    // fast as a short one.
    QPainterPath path;
    // Holds the last point put into the path, not the previous fix, so small steps add up. For
    // fixes 0.3 pixels apart on a straight line the squared distances are 0.09, 0.36 and 0.81, and
    // the third is drawn. The first fix begins a segment, so the initial (0, 0) decides nothing.
    QPointF drawnTo;
    for (const TDrawn& d : drawn_) {
        const QPointF step = d.at - drawnTo;
        if (d.breakBefore) {
            path.moveTo(d.at);
        } else if (QPointF::dotProduct(step, step) < 0.5 && &d != &drawn_.back()) {
            // The track's last point is exempt from skipping, so the line ends exactly under the
            // end mark.
            continue;
        } else {
            path.lineTo(d.at);
        }
        drawnTo = d.at;
    }
    p.setPen(QPen(TrackColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With a brush set, drawPath() would also fill the area the track encloses.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    if (FixCount() <= MaxDots) {
        p.setPen(Qt::NoPen);
        p.setBrush(TrackColour);
        for (const TDrawn& d : drawn_)
            p.drawEllipse(d.at, 2.5, 2.5);
    }
    for (const TDrawn& d : drawn_)
        if (d.point.IsEvent())
            DrawMarker(p, d.at, EventColour, 4.5);

    const TDrawn& first = drawn_.front();
    const TDrawn& last = drawn_.back();
    // The start is drawn over the end. With a single fix, or a track that returns to its origin,
    // the start colour is the one seen, which matches the joint caption below.
    DrawMarker(p, last.at, EndColour, 6);
    DrawMarker(p, first.at, StartColour, 6);
    const QRectF bounds = area.adjusted(2, 2, -2, -2);
    if (FixCount() == 1) {
        DrawCaption(p, first.at, QCoreApplication::translate("TTrackView", "Начало и конец"),
                    StartColour, bounds);
    } else {
        DrawCaption(p, first.at, QCoreApplication::translate("TTrackView", "Начало"), StartColour,
                    bounds);
        DrawCaption(p, last.at, QCoreApplication::translate("TTrackView", "Конец"), EndColour,
                    bounds);
    }

    // An address that is not drawn gives -1 and no mark. The hollow ring of radius 9 leaves an end
    // mark visible around the small centre dot.
    if (const int h = IndexOf(highlight); h >= 0) {
        const QPointF at = drawn_[static_cast<std::size_t>(h)].at;
        p.setPen(QPen(HighlightColour, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(HighlightColour);
        p.drawEllipse(at, 3.5, 3.5);
    }

    // The scale bar, bottom left.
    const TScaleBar bar = ScaleBar();
    const QPointF left(area.left() + 14, area.bottom() - 14);
    const QPointF right = left + QPointF(bar.pixels, 0);
    // Flat caps end the bar exactly at bar.pixels; other caps would lengthen it by half the pen
    // width at each end.
    p.setPen(QPen(colours.text, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(left, right);
    p.drawLine(left, left - QPointF(0, 6));
    p.drawLine(right, right - QPointF(0, 6));
    p.setPen(colours.text);
    p.drawText(left + QPointF(0, -9), t3text::Shown(bar.text));

    // The north, top right.
    const QPointF tip(area.right() - 16, area.top() + 8);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(5, 12));
    arrow.lineTo(tip + QPointF(0, 9));
    arrow.lineTo(tip + QPointF(-5, 12));
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colours.text);
    p.drawPath(arrow);
    // The third argument tells translators what the single letter stands for.
    const QString north = QCoreApplication::translate("TTrackView", "С", "north");
    p.setPen(colours.text);
    p.drawText(tip + QPointF(-fm.horizontalAdvance(north) / 2, 14 + fm.ascent()), north);
    p.restore();
}

TTrackPictureFormat TrackPictureFormatOfPath(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "png")
        return TTrackPictureFormat::Png;
    if (ext == "svg")
        return TTrackPictureFormat::Svg;
    return TTrackPictureFormat::Unknown;
}

// Takes the first and last fixes in list order without comparing times, so the points must come
// oldest first. With one fix both ends are the same record and its time appears twice.
QString TrackPeriodText(const std::vector<TTrackPoint>& points) {
    const TTrackPoint* first = nullptr;
    const TTrackPoint* last = nullptr;
    for (const TTrackPoint& p : points) {
        if (!p.IsFix())
            continue;
        if (!first)
            first = &p;
        last = &p;
    }
    if (!first)
        return {};
    const std::time_t now = std::time(nullptr);
    const QString from = QString::fromStdString(HistoryDateText(first->fields.dateTime, now));
    // The date fills 10 characters and a space follows, so mid(11) turns "08.01.2024 17:25:23"
    // into "17:25:23".
    QString to = QString::fromStdString(HistoryDateText(last->fields.dateTime, now));
    // The same day is not written twice.
    if (to.size() > 11 && to.left(10) == from.left(10))
        to = to.mid(11);
    return from + QStringLiteral(" — ") + to;
}

QString TrackPictureCaption(const std::vector<TTrackPoint>& points) {
    std::vector<TGeoPoint> fixes;
    for (const TTrackPoint& p : points)
        if (p.IsFix())
            fixes.push_back({p.latitude, p.longitude});
    if (fixes.empty())
        return {};
    // Passing both strings to one arg() call replaces the markers in a single pass, so text
    // inserted for %1 is not searched for %2. The length is in metres: 236350 gives "236.35".
    return QCoreApplication::translate("TTrackView", "%1, %2 км")
        .arg(TrackPeriodText(points), QString::number(PathLengthM(fixes) / 1000.0, 'f', 2));
}

// The picture is built completely in memory and written in one step at the end, so an unknown
// format or a failed encoding leaves the target file untouched.
bool WriteTrackPicture(const std::string& path, const std::vector<TTrackPoint>& points,
                       int gapSeconds, const QSize& size, const QString& title, int highlight,
                       std::string& error) {
    const TTrackPictureFormat format = TrackPictureFormatOfPath(path);
    if (format == TTrackPictureFormat::Unknown) {
        error = "Неизвестный формат изображения (нужен .png или .svg): " + path;
        return false;
    }
    TTrackPicture picture;
    picture.SetTitle(title);
    picture.SetTrack(points, gapSeconds);
    picture.Place(QSizeF(size));
    // Pixel sizes, so that the PNG and the SVG have the same proportions.
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    const TTrackPictureColours colours;

    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (format == TTrackPictureFormat::Svg) {
        // The generator is declared before the painter, so the painter is destroyed first and the
        // SVG is complete when `bytes` is read. The view box equals the size, which makes one
        // drawing unit one pixel.
        QSvgGenerator svg;
        svg.setOutputDevice(&bytes);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(title.isEmpty() ? QStringLiteral("Tarvik-3") : title);
        QPainter painter(&svg);
        painter.setFont(font);
        picture.Paint(painter, colours, highlight);
    } else {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colours.background);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setFont(font);
            picture.Paint(painter, colours, highlight);
        }
        if (!image.save(&bytes, "PNG")) {
            error = "Не удалось записать файл " + path;
            return false;
        }
    }
    return WriteFileAtomically(path, bytes.data().toStdString(), error);
}
