// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/TrackCharts.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Draws the speed and altitude of a track over time in one chart, each against its own value axis,
// and marks one chosen record on both lines. SetTrack turns the points into `samples_`, sorted by
// time, and derives the lines and value ranges from them. Long lines are thinned by Envelope,
// while marks and clicks work on the full samples. A click on a line goes to OnSeriesClicked,
// which moves the mark and emits PointClicked with the record's address.
const QColor SpeedColour(25, 95, 200);
const QColor AltitudeColour(40, 150, 70);
const QColor HighlightColour(200, 0, 160);

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into at
// most `parts` parts.
double RoundStep(double span, int parts) {
    // For a span of 87 in 5 parts, `raw` is 17.4 and `decade` 10; 10 is too small, so the step is
    // 20. The span must be above zero for the logarithm, which SetRoundRange sees to.
    const double raw = span / std::max(parts, 1);
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * decade >= raw)
            return step * decade;
    return 10 * decade;
}

// The axis from `low` to `high`, widened to whole round steps, with a
// value line at each step; as many lines as `lines` at most.
void SetRoundRange(QValueAxis* axis, double low, double high, int lines) {
    // A flat range would give a step of zero, so it is made one unit high.
    if (high - low < 1e-9)
        high = low + 1;
    const double step = RoundStep(high - low, std::max(lines - 1, 1));
    // From 0 to 87 with six lines, the step is 20 and the axis runs from 0 to 100. Anchoring the
    // ticks at `from` puts the labels on multiples of the step.
    const double from = std::floor(low / step) * step;
    const double to = std::ceil(high / step) * step;
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(from);
    axis->setTickInterval(step);
    axis->setRange(from, to);
}

// Beyond this many points a line is drawn from its envelope: per run of
// points the lowest and the highest, in time order, so no peak is lost.
constexpr int MaxLinePoints = 4000;

QList<QPointF> Envelope(const QList<QPointF>& points) {
    if (points.size() <= MaxLinePoints)
        return points;
    // Each run yields at most two points, so its length is twice the count over the limit, rounded
    // up: 10000 points give runs of 5, thus 2000 runs and at most 4000 points.
    const qsizetype run = (2 * points.size() + MaxLinePoints - 1) / MaxLinePoints;
    QList<QPointF> out;
    out.reserve(MaxLinePoints + 2);
    for (qsizetype from = 0; from < points.size(); from += run) {
        const qsizetype to = std::min(from + run, points.size());
        qsizetype low = from, high = from;
        for (qsizetype i = from; i < to; ++i) {
            if (points[i].y() < points[low].y())
                low = i;
            if (points[i].y() > points[high].y())
                high = i;
        }
        // The lower index goes first, whichever extreme it is, so the line never steps back in
        // time. A flat run gives a single point.
        out << points[std::min(low, high)];
        if (low != high)
            out << points[std::max(low, high)];
    }
    return out;
}

QScatterSeries* MarkSeries(const QColor& colour) {
    auto* s = new QScatterSeries;
    s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    s->setMarkerSize(11);
    s->setColor(colour);
    s->setBorderColor(Qt::white);
    return s;
}

}  // namespace

TTrackCharts::TTrackCharts(QWidget* parent) : QWidget(parent) {
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setBackgroundRoundness(0);
    chart_->legend()->setAlignment(Qt::AlignTop);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    chart_->legend()->setFont(small);

    speed_ = new QLineSeries;
    speed_->setPen(QPen(SpeedColour, 2));
    altitude_ = new QLineSeries;
    altitude_->setPen(QPen(AltitudeColour, 2));
    speedMark_ = MarkSeries(HighlightColour);
    altitudeMark_ = MarkSeries(HighlightColour);
    for (QXYSeries* s :
         {static_cast<QXYSeries*>(speed_), static_cast<QXYSeries*>(altitude_),
          static_cast<QXYSeries*>(speedMark_), static_cast<QXYSeries*>(altitudeMark_)})
        chart_->addSeries(s);
    // The legend has markers only for series already in the chart, so this follows addSeries. It
    // leaves just the two lines in the legend.
    for (QScatterSeries* s : {speedMark_, altitudeMark_})
        for (QLegendMarker* m : chart_->legend()->markers(s))
            m->setVisible(false);

    time_ = new QDateTimeAxis;
    time_->setTickCount(5);
    speedAxis_ = new QValueAxis;
    speedAxis_->setLabelFormat(QStringLiteral("%.0f"));
    speedAxis_->setLinePenColor(SpeedColour);
    speedAxis_->setLabelsColor(SpeedColour);
    altitudeAxis_ = new QValueAxis;
    altitudeAxis_->setLabelFormat(QStringLiteral("%.0f"));
    altitudeAxis_->setLinePenColor(AltitudeColour);
    altitudeAxis_->setLabelsColor(AltitudeColour);
    // The grid comes from the speed axis alone; a second set of horizontal lines at other heights
    // would be hard to tell from it.
    altitudeAxis_->setGridLineVisible(false);
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(time_), static_cast<QAbstractAxis*>(speedAxis_),
          static_cast<QAbstractAxis*>(altitudeAxis_)})
        axis->setLabelsFont(small);
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(speedAxis_, Qt::AlignLeft);
    chart_->addAxis(altitudeAxis_, Qt::AlignRight);
    // attachAxis needs both the series and the axis to be in the chart already, hence the order of
    // these blocks.
    for (QXYSeries* s : {static_cast<QXYSeries*>(speed_), static_cast<QXYSeries*>(speedMark_)}) {
        s->attachAxis(time_);
        s->attachAxis(speedAxis_);
    }
    for (QXYSeries* s :
         {static_cast<QXYSeries*>(altitude_), static_cast<QXYSeries*>(altitudeMark_)}) {
        s->attachAxis(time_);
        s->attachAxis(altitudeAxis_);
    }
    connect(speed_, &QXYSeries::clicked, this, &TTrackCharts::OnSeriesClicked);
    connect(altitude_, &QXYSeries::clicked, this, &TTrackCharts::OnSeriesClicked);

    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("TrackChartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Both calls use members made above: RetranslateUi sets the tooltip of `view_`, and the empty
    // track gives the axes their first ranges.
    RetranslateUi();
    SetTrack({});
}

void TTrackCharts::RetranslateUi() {
    speed_->setName(tr("Скорость, км/ч"));
    altitude_->setName(tr("Высота, м"));
    view_->setToolTip(tr("Скорость и высота по времени; щелчок по линии выбирает запись"));
}

void TTrackCharts::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

void TTrackCharts::SetTrack(const std::vector<TTrackPoint>& points) {
    samples_.clear();
    for (const TTrackPoint& p : points) {
        if (!p.IsFix())
            continue;
        TSample s;
        // The fix time is scaled by 1000 because the time axis counts in milliseconds.
        s.msecs = p.fields.dateTime * 1000;
        s.address = p.address;
        s.speed = p.fields.speedKmh;
        s.hasAltitude = p.HasAltitude();
        s.altitude = p.altitudeM;
        samples_.push_back(s);
    }
    // Over time, whatever order the ring gave them.
    std::stable_sort(samples_.begin(), samples_.end(),
                     [](const TSample& a, const TSample& b) { return a.msecs < b.msecs; });

    QList<QPointF> speed, altitude;
    double speedHigh = 0, altitudeLow = 0, altitudeHigh = 0;
    bool anyAltitude = false;
    for (const TSample& s : samples_) {
        const auto x = static_cast<double>(s.msecs);
        speed << QPointF(x, s.speed);
        speedHigh = std::max(speedHigh, s.speed);
        if (s.hasAltitude) {
            altitude << QPointF(x, s.altitude);
            // The first altitude sets both bounds. Starting from zero would stretch the axis of a
            // track between 300 and 400 m down to sea level.
            altitudeLow = anyAltitude ? std::min(altitudeLow, s.altitude) : s.altitude;
            altitudeHigh = anyAltitude ? std::max(altitudeHigh, s.altitude) : s.altitude;
            anyAltitude = true;
        }
    }
    speed_->replace(Envelope(speed));
    altitude_->replace(Envelope(altitude));

    qint64 from = samples_.empty() ? QDateTime::currentMSecsSinceEpoch() : samples_.front().msecs;
    qint64 to = samples_.empty() ? from : samples_.back().msecs;
    // A single record, or a track shorter than a minute, gets 30 seconds on either side, so the
    // time axis never has zero width.
    if (to - from < 60 * 1000) {
        from -= 30 * 1000;
        to += 30 * 1000;
    }
    time_->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    time_->setFormat(to - from <= 24LL * 3600 * 1000 ? QStringLiteral("HH:mm")
                                                     : QStringLiteral("dd.MM HH:mm"));
    speedRange_ = {0, std::max(10.0, speedHigh)};
    if (anyAltitude) {
        // Some room above and below, and never less than 20 m across.
        const double mid = (altitudeLow + altitudeHigh) / 2;
        // Altitudes from 150 to 154 m give a middle of 152 and a half of 10, so the range is 142
        // to 162.
        const double half = std::max((altitudeHigh - altitudeLow) / 2, 10.0);
        altitudeRange_ = {mid - half, mid + half};
    } else {
        altitudeRange_ = {0, 100};
    }
    FitAxes();

    // The marks still sit where the old track had them. SetHighlight places them anew for the same
    // address, or leaves them empty if the new track does not hold it.
    const int keep = highlight_;
    highlight_ = -1;
    SetHighlight(keep);
}

// An address that no sample has just clears the marks. If several samples share it, the earliest
// in time is marked; one without an altitude is marked on the speed line only.
void TTrackCharts::SetHighlight(int address) {
    speedMark_->clear();
    altitudeMark_->clear();
    highlight_ = -1;
    for (const TSample& s : samples_) {
        if (s.address != address)
            continue;
        highlight_ = address;
        const auto x = static_cast<double>(s.msecs);
        speedMark_->append(x, s.speed);
        if (s.hasAltitude)
            altitudeMark_->append(x, s.altitude);
        break;
    }
}

void TTrackCharts::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitAxes();
}

void TTrackCharts::FitAxes() {
    // As many value lines as the height has room for labels.
    const int lines = std::clamp(height() / 45, 2, 6);
    SetRoundRange(speedAxis_, speedRange_.first, speedRange_.second, lines);
    SetRoundRange(altitudeAxis_, altitudeRange_.first, altitudeRange_.second, lines);
}

int TTrackCharts::SpeedPointCount() const {
    return static_cast<int>(speed_->count());
}

int TTrackCharts::AltitudePointCount() const {
    return static_cast<int>(altitude_->count());
}

bool TTrackCharts::Marked() const {
    // The speed mark decides, since a marked sample may lack an altitude.
    return speedMark_->count() == 1;
}

void TTrackCharts::OnSeriesClicked(const QPointF& at) {
    if (samples_.empty())
        return;
    const auto x = static_cast<qint64>(std::llround(at.x()));
    // Finds the sample nearest in time. With samples at 1000 and 2000, a click at 1400 first finds
    // 2000 and steps back, as 400 is less than 600; at 1500 the later one stays. A click past the
    // end takes the last sample.
    auto it = std::lower_bound(samples_.begin(), samples_.end(), x,
                               [](const TSample& s, qint64 v) { return s.msecs < v; });
    if (it == samples_.end())
        it = std::prev(it);
    else if (it != samples_.begin() && x - std::prev(it)->msecs < it->msecs - x)
        it = std::prev(it);
    // The mark moves before the signal goes out, so a slot called directly finds the new highlight
    // in place.
    SetHighlight(it->address);
    emit PointClicked(it->address);
}
