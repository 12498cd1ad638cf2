// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/TrackView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <ctime>

#include "device/HistoryRow.h"
#include "export/TrackSegment.h"

namespace {

// How far from a point a click still hits it, in pixels.
constexpr double HitRadius = 10;
// Picture files are looked at larger than the pane beside the list.
constexpr int PictureMinWidth = 1000;

// Pads to at least four digits: 26 becomes "001A". A longer number is not cut.
QString Hex4(int address) {
    return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

// QString::number() ignores the locale, so the decimal separator stays a point in every language.
QString Number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

}  // namespace

// An undecoded record gives only its RID, because its other fields hold nothing to show. Time,
// position and altitude are each left out when not valid, so the number of parts varies.
QString TrackPointSummary(const TTrackPoint& point) {
    QString text = QStringLiteral("RID %1").arg(Hex4(point.address));
    if (!point.decoded)
        return text;
    const THistoryRecord& r = point.fields;
    if (r.dateTimeValid)
        text += QStringLiteral(", ") +
                QString::fromStdString(HistoryDateText(r.dateTime, std::time(nullptr)));
    if (point.positionValid)
        text +=
            QStringLiteral(", %1, %2").arg(Number(point.latitude, 5), Number(point.longitude, 5));
    // A free function has no tr() of its own; this one borrows the translation context of
    // TTrackView.
    text += TTrackView::tr(", %1 км/ч").arg(Number(r.speedKmh, 1));
    if (point.HasAltitude())
        text += TTrackView::tr(", высота %1 м").arg(Number(point.altitudeM, 0));
    return text;
}

// Strong focus lets the arrow keys work after a click or Tab. The opaque attribute stops Qt from
// clearing the background first, which holds only as long as Paint() fills the whole widget.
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
        // The captions are translated while painting, so a repaint is enough to change their
        // language.
        update();
    }
    QWidget::changeEvent(event);
}

void TTrackView::SetTrack(const std::vector<TTrackPoint>& points) {
    // Kept beside the picture's own copy because SavePicture() builds a separate picture from the
    // full list.
    points_ = points;
    picture_.SetTrack(points, DefaultSegmentGapSeconds);
    picture_.Place(QSizeF(size()));
    // A mark whose record is not drawn in the new track is dropped without a signal.
    if (picture_.IndexOf(highlight_) < 0)
        highlight_ = -1;
    update();
}

void TTrackView::SetHighlight(int address) {
    // Keeps the rule that highlight_ is either the address of a drawn point or -1.
    highlight_ = picture_.IndexOf(address) >= 0 ? address : -1;
    update();
}

std::optional<QPointF> TTrackView::PointPosition(int address) const {
    return picture_.PointPosition(address);
}

double TTrackView::ScaleBarMetres() const {
    return picture_.ScaleBar().metres;
}

bool TTrackView::SavePicture(const std::string& path, const QString& title,
                             std::string& error) const {
    // The minimum size also keeps the divisor below from being zero. A view of 420 x 320 is saved
    // as 1000 x 761, since 1000 * 320 / 420 is rounded down; a view at least 1000 wide keeps its
    // size.
    QSize picture = size().expandedTo(QSize(160, 100));
    if (picture.width() < PictureMinWidth)
        picture = QSize(PictureMinWidth, PictureMinWidth * picture.height() / picture.width());
    return WriteTrackPicture(path, points_, DefaultSegmentGapSeconds, picture, title, highlight_,
                             error);
}

int TTrackView::IndexAt(const QPointF& at) const {
    return picture_.IndexAt(at, HitRadius);
}

// Takes an index among the drawn points, not an address. A click that hits nothing arrives as -1
// and leaves the present choice alone. The mark is set before the signal, so a slot that asks
// Highlight() gets the new record; the signal is sent even if the same point is chosen again.
void TTrackView::Choose(int index) {
    if (index < 0 || index >= FixCount())
        return;
    highlight_ = picture_.Point(index).address;
    update();
    emit PointClicked(highlight_);
}

void TTrackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Positions depend on the size; without this, clicks and drawing would use the old layout.
    picture_.Place(QSizeF(size()));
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
    // With no points the key goes to the base class, and `last` below cannot become -1.
    if (FixCount() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = FixCount() - 1;
    // With nothing chosen, Left or Up starts from the newest point and Right or Down from the
    // oldest. The ends do not wrap: at index 9 of 10 points, Right gives min(10, 9) = 9.
    const int current = picture_.IndexOf(highlight_);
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
        // Away from the points the event falls through to QWidget, which shows the general hint
        // set in RetranslateUi().
        if (i >= 0) {
            QToolTip::showText(help->globalPos(), TrackPointSummary(picture_.Point(i)), this);
            return true;
        }
    }
    return QWidget::event(event);
}

void TTrackView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TTrackPictureColours colours;
    // The palette is read at each repaint, so a changed desktop theme needs no stored colours
    // updated. The frame's colour shows keyboard focus.
    colours.background = palette().color(QPalette::Base);
    colours.frame =
        hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    colours.text = palette().color(QPalette::Text);
    colours.placeholder = palette().color(QPalette::PlaceholderText);
    picture_.Paint(p, colours, highlight_);
}
