// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/ChannelIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "ui/DrawnIcon.h"

namespace t3channelicons {
namespace {

// Paints one vector icon per channel kind at run time. ForKind picks a painter function by number
// and hands it to Drawn, which has DrawnIcon build the icon for three pixel sizes. The painters
// share one 16 by 16 coordinate space, so a shape is described once for all sizes, and they draw
// back to front, later strokes covering earlier ones.
const QColor Ink(40, 60, 90);
const QColor Grey(140, 140, 145);
const QColor Red(200, 50, 40);
const QColor Blue(30, 110, 200);
const QColor Green(40, 150, 60);
const QColor Paper(255, 250, 225);

// Draws at 16 x 16 units onto pixmaps of the usual list sizes.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    return DrawnIcon(16.0, {16, 24, 32}, draw);
}

// A telephone handset, ear piece upper left, mouth piece lower right.
void Handset(QPainter& p, const QColor& fill, const QColor& edge) {
    p.save();
    // Turns about the centre (8, 8) instead of the origin; the restore at the end lets callers go
    // on in unrotated coordinates.
    p.translate(8, 8);
    p.rotate(45);
    p.translate(-8, -8);
    QPainterPath grip;
    grip.moveTo(3, 9);
    grip.cubicTo(4.5, 4.5, 11.5, 4.5, 13, 9);
    p.setPen(QPen(edge, 4.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(grip);
    // The narrower stroke over the same path leaves (4.2 - 2.4) / 2 = 0.9 units of edge colour on
    // each side, matching the outline of the end pieces.
    p.setPen(QPen(fill, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(grip);
    p.setPen(QPen(edge, 0.9));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.8, 8, 5, 3.6), 1.6, 1.6);
    p.drawRoundedRect(QRectF(10.2, 8, 5, 3.6), 1.6, 1.6);
    p.restore();
}

void NotUsed(QPainter& p) {
    Handset(p, QColor(215, 215, 218), Grey);
    p.setPen(QPen(Red, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // Runs lower left to upper right, across the handset; its ends lie about 6.2 units from the
    // centre, so they meet the ring of radius 6.5.
    p.drawLine(QPointF(3.6, 12.4), QPointF(12.4, 3.6));
}

void DataCall(QPainter& p) {
    // Two arrows, one each way: data going out and coming in.
    auto arrow = [&](double y, bool right, const QColor& colour) {
        p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
        const double from = right ? 2 : 14;
        // The shaft stops one unit inside the head, which hides its round cap.
        const double to = right ? 11 : 5;
        p.drawLine(QPointF(from, y), QPointF(to, y));
        QPainterPath head;
        const double tip = right ? 14.5 : 1.5;
        const double back = right ? 10 : 6;
        head.moveTo(tip, y);
        head.lineTo(back, y - 3);
        head.lineTo(back, y + 3);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(head);
    };
    arrow(4.5, true, Blue);
    arrow(11.5, false, Green);
}

void Sms(QPainter& p) {
    const QRectF body(1.5, 3.5, 13, 9);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(8, 8.5);
    flap.lineTo(body.topRight());
    // Without this the open flap would be filled too, covering part of the envelope's top edge.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

void VoiceCall(QPainter& p) {
    Handset(p, Green, QColor(20, 90, 35));
}

}  // namespace

QIcon ForKind(int kind) {
    switch (kind) {
        case 2:
            return Drawn(DataCall);
        case 3:
        case 5:
            return Drawn(Sms);
        case 4:
            return Drawn(VoiceCall);
        // Kind 1 and every number outside 2 to 5 end here.
        default:
            return Drawn(NotUsed);
    }
}

}  // namespace t3channelicons
