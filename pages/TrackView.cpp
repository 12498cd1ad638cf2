#include "pages/TrackView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>
#include <ctime>

#include "device/HistoryRow.h"
#include "pages/SessionTexts.h"

namespace {

// Beyond this many points the dots would only blur the line.
constexpr int MaxDots = 1500;
// How far from a point a click still hits it, in pixels.
constexpr double HitRadius = 10;

const QColor TrackColour(25, 95, 200);
const QColor EventColour(235, 130, 0);
const QColor StartColour(30, 150, 60);
const QColor EndColour(205, 35, 35);
const QColor HighlightColour(200, 0, 160);

QString Hex4(int address) {
    return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

QString Number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// A caption with a light halo, readable over the line, beside the point:
// to its right, or to its left where the right has no room.
void DrawCaption(QPainter& p, const QPointF& point, const QString& text, const QColor& colour,
                 const QRectF& bounds) {
    const QFontMetricsF fm(p.font());
    const double width = fm.horizontalAdvance(text);
    QPointF at = point + QPointF(9, -7);
    if (at.x() + width + 3 > bounds.right())
        at.setX(point.x() - 9 - width);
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

void DrawMarker(QPainter& p, const QPointF& at, const QColor& colour, double radius) {
    p.save();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
    p.restore();
}

}  // namespace

QString TrackPointSummary(const TTrackPoint& point) {
    QString text = QStringLiteral("RID %1").arg(Hex4(point.address));
    if (!point.decoded)
        return text;
    const THistoryRecord& r = point.fields;
    if (r.dateTimeValid)
        text += QStringLiteral(", ") +
                QString::fromStdString(HistoryDateText(r.dateTime, std::time(nullptr)));
    text += TTrackView::tr(", %1 км/ч").arg(Number(r.speedKmh, 1));
    if (point.HasAltitude())
        text += TTrackView::tr(", высота %1 м").arg(Number(point.altitudeM, 0));
    return text;
}

TTrackView::TTrackView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    RetranslateUi();
}

void TTrackView::RetranslateUi() {
    setToolTip(
        tr("Трек: щелчок по точке выбирает её запись в списке; "
           "стрелки влево и вправо переходят к соседним точкам"));
}

void TTrackView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        update();
    }
    QWidget::changeEvent(event);
}

void TTrackView::SetTrack(const std::vector<TTrackPoint>& points) {
    drawn_.clear();
    bool gap = false;
    for (const TTrackPoint& p : points) {
        if (!p.IsFix()) {
            gap = true;
            continue;
        }
        TDrawn d;
        d.point = p;
        d.geo = {p.latitude, p.longitude};
        d.breakBefore = gap || drawn_.empty();
        gap = false;
        drawn_.push_back(std::move(d));
    }
    if (IndexOf(highlight_) < 0)
        highlight_ = -1;
    Place();
    update();
}

void TTrackView::SetHighlight(int address) {
    highlight_ = IndexOf(address) >= 0 ? address : -1;
    update();
}

std::optional<QPointF> TTrackView::PointPosition(int address) const {
    const int i = IndexOf(address);
    if (i < 0)
        return std::nullopt;
    return drawn_[static_cast<std::size_t>(i)].at;
}

double TTrackView::ScaleBarMetres() const {
    return ScaleBarFor(projection_.MetresPerPixel(), PlotRect().width() / 3).metres;
}

QRectF TTrackView::PlotRect() const {
    // Room for the captions of the end points and, below, the scale bar.
    return QRectF(rect()).adjusted(30, 26, -30, -46);
}

void TTrackView::Place() {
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

int TTrackView::IndexOf(int address) const {
    if (address < 0)
        return -1;
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        if (drawn_[i].point.address == address)
            return static_cast<int>(i);
    return -1;
}

int TTrackView::IndexAt(const QPointF& at) const {
    std::vector<TPlanePoint> plane;
    plane.reserve(drawn_.size());
    for (const TDrawn& d : drawn_)
        plane.push_back({d.at.x(), d.at.y()});
    return NearestPoint(plane, {at.x(), at.y()}, HitRadius);
}

void TTrackView::Choose(int index) {
    if (index < 0 || index >= FixCount())
        return;
    highlight_ = drawn_[static_cast<std::size_t>(index)].point.address;
    update();
    emit PointClicked(highlight_);
}

void TTrackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

void TTrackView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    Choose(IndexAt(event->position()));
}

void TTrackView::keyPressEvent(QKeyEvent* event) {
    if (drawn_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = FixCount() - 1;
    const int current = IndexOf(highlight_);
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            Choose(current < 0 ? last : std::max(current - 1, 0));
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            Choose(current < 0 ? 0 : std::min(current + 1, last));
            break;
        case Qt::Key_Home:
            Choose(0);
            break;
        case Qt::Key_End:
            Choose(last);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool TTrackView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = IndexAt(help->pos());
        if (i >= 0) {
            QToolTip::showText(help->globalPos(),
                               TrackPointSummary(drawn_[static_cast<std::size_t>(i)].point), this);
            return true;
        }
    }
    return QWidget::event(event);
}

void TTrackView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(QPen(
        hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid), 1));
    p.drawRect(area);

    if (drawn_.empty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, tr("Нет записей с координатами"));
        return;
    }

    // The track, broken where slots without a fix lie between two points.
    // Points closer than a pixel to the last one drawn add nothing to the
    // line: a long track is drawn as fast as a short one.
    QPainterPath path;
    QPointF drawnTo;
    for (const TDrawn& d : drawn_) {
        const QPointF step = d.at - drawnTo;
        if (d.breakBefore) {
            path.moveTo(d.at);
        } else if (QPointF::dotProduct(step, step) < 0.5 && &d != &drawn_.back()) {
            continue;
        } else {
            path.lineTo(d.at);
        }
        drawnTo = d.at;
    }
    p.setPen(QPen(TrackColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
    DrawMarker(p, last.at, EndColour, 6);
    DrawMarker(p, first.at, StartColour, 6);
    const QRectF bounds = area.adjusted(2, 2, -2, -2);
    if (FixCount() == 1) {
        DrawCaption(p, first.at, tr("Начало и конец"), StartColour, bounds);
    } else {
        DrawCaption(p, first.at, tr("Начало"), StartColour, bounds);
        DrawCaption(p, last.at, tr("Конец"), EndColour, bounds);
    }

    if (const int h = IndexOf(highlight_); h >= 0) {
        const QPointF at = drawn_[static_cast<std::size_t>(h)].at;
        p.setPen(QPen(HighlightColour, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(HighlightColour);
        p.drawEllipse(at, 3.5, 3.5);
    }

    // The scale bar, bottom left.
    const QRectF plot = PlotRect();
    const TScaleBar bar = ScaleBarFor(projection_.MetresPerPixel(), plot.width() / 3);
    const QPointF left(area.left() + 14, area.bottom() - 14);
    const QPointF right = left + QPointF(bar.pixels, 0);
    p.setPen(QPen(palette().color(QPalette::Text), 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(left, right);
    p.drawLine(left, left - QPointF(0, 6));
    p.drawLine(right, right - QPointF(0, 6));
    p.setPen(palette().color(QPalette::Text));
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
    p.setBrush(palette().color(QPalette::Text));
    p.drawPath(arrow);
    const QFontMetricsF fm(p.font());
    const QString north = tr("С", "north");
    p.setPen(palette().color(QPalette::Text));
    p.drawText(tip + QPointF(-fm.horizontalAdvance(north) / 2, 14 + fm.ascent()), north);
}
