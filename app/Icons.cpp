// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "ui/DrawnIcon.h"

namespace t3icons {
namespace {

const QColor Ink(40, 60, 90);
const QColor Blue(30, 110, 200);
const QColor Green(40, 150, 60);
const QColor Red(200, 50, 40);
const QColor Paper(250, 250, 245);

// Draws at 24 x 24 units onto pixmaps of the usual toolbar sizes.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    return DrawnIcon(24.0, {16, 24, 32, 48}, draw);
}

// The point is the centre of an 8 by 8 body. The left plug has its pins to the right and its cable
// to the left, and the other mirrors it: at (8, 12) the left one has its body from x 4 to 12, pins
// to 15 and cable to 0.
void Plug(QPainter& p, QPointF at, bool left) {
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(220, 220, 225));
    const QRectF body(at.x() - 4, at.y() - 4, 8, 8);
    p.drawRoundedRect(body, 1.5, 1.5);
    const double dir = left ? 1 : -1;
    p.setPen(QPen(Ink, 1.4));
    p.drawLine(QPointF(at.x() + dir * 4, at.y() - 2), QPointF(at.x() + dir * 7, at.y() - 2));
    p.drawLine(QPointF(at.x() + dir * 4, at.y() + 2), QPointF(at.x() + dir * 7, at.y() + 2));
    p.setPen(QPen(Ink, 2));
    p.drawLine(QPointF(at.x() - dir * 4, at.y()), QPointF(at.x() - dir * 8, at.y()));
}

void Sheet(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 160, 175), 1));
    for (double y = r.top() + 3; y < r.bottom() - 1; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Here d is the unit vector along the arrow and n the one across it, so the two points must differ
// or the division is by zero. The tip lies 2 units beyond the end point: for (18, 8) to (18, 19)
// it is at (18, 21), with the head's base at y 16.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    head.moveTo(to + d * 2);
    head.lineTo(to - d * 3 + n * 3.5);
    head.lineTo(to - d * 3 - n * 3.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

// Down is the green arrow of the read icons, up the blue one of the write icons. The second sheet,
// 4 units right and 3 up, is drawn first so that the front one covers it.
void PageArrow(QPainter& p, bool all, bool down) {
    if (all)
        Sheet(p, QRectF(7.5, 1.5, 12, 15));
    Sheet(p, QRectF(3.5, 4.5, 12, 15));
    const QColor c = down ? Green : Blue;
    if (down)
        Arrow(p, QPointF(18, 8), QPointF(18, 19), c);
    else
        Arrow(p, QPointF(18, 20), QPointF(18, 9), c);
}

void Restore(QPainter& p, bool all) {
    if (all)
        Sheet(p, QRectF(7.5, 1.5, 12, 15));
    Sheet(p, QRectF(3.5, 4.5, 12, 15));
    p.setPen(QPen(Red, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(10, 10, 11, 11);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc runs from
    // 60 to 340 degrees, and the head below sits at its 60 degree end.
    p.drawArc(arc, 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(19.5, 8.5);
    head.lineTo(21.5, 13.5);
    head.lineTo(16, 12.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawPath(head);
}

// All measures are fractions of s, pen widths included, so the picture keeps its proportions at
// any size. The arcs come first because the box has to cover their lower ends.
void DrawUnit(QPainter& p, double s) {
    // Arcs of the satellite signal.
    p.setBrush(Qt::NoBrush);
    // Each further arc is wider and fainter: with s at 100 the radii are 16, 27 and 38, and the
    // alpha 220, 170 and 120.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(30, 110, 200, 220 - i * 50), s * 0.05, Qt::SolidLine, Qt::RoundCap));
        const double r = s * (0.16 + 0.11 * i);
        p.drawArc(QRectF(s * 0.70 - r, s * 0.22 - r, 2 * r, 2 * r), 200 * 16, 110 * 16);
    }
    // The box with its antenna, a display and two status lamps.
    QRectF body(s * 0.10, s * 0.36, s * 0.58, s * 0.52);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(95, 110, 130));
    g.setColorAt(1, QColor(45, 55, 70));
    p.setPen(QPen(QColor(25, 30, 40), s * 0.02));
    p.setBrush(g);
    p.drawRoundedRect(body, s * 0.06, s * 0.06);
    p.setPen(QPen(QColor(25, 30, 40), s * 0.035, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.56, s * 0.36), QPointF(s * 0.62, s * 0.16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 210, 170));
    p.drawRoundedRect(QRectF(s * 0.17, s * 0.44, s * 0.44, s * 0.18), s * 0.02, s * 0.02);
    p.setBrush(QColor(80, 220, 90));
    p.drawEllipse(QPointF(s * 0.22, s * 0.75), s * 0.04, s * 0.04);
    p.setBrush(QColor(240, 170, 40));
    p.drawEllipse(QPointF(s * 0.34, s * 0.75), s * 0.04, s * 0.04);
}

}  // namespace

QIcon Connect() {
    return Drawn([](QPainter& p) {
        Plug(p, QPointF(8, 12), true);
        Plug(p, QPointF(16, 12), false);
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(19.5, 5), 3, 3);
    });
}

QIcon Disconnect() {
    return Drawn([](QPainter& p) {
        Plug(p, QPointF(6, 14), true);
        Plug(p, QPointF(18, 10), false);
        p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 4), QPointF(14, 8));
        p.drawLine(QPointF(14, 4), QPointF(10, 8));
    });
}

QIcon Read() {
    return Drawn([](QPainter& p) { PageArrow(p, false, true); });
}
QIcon ReadAll() {
    return Drawn([](QPainter& p) { PageArrow(p, true, true); });
}
QIcon Write() {
    return Drawn([](QPainter& p) { PageArrow(p, false, false); });
}
QIcon WriteAll() {
    return Drawn([](QPainter& p) { PageArrow(p, true, false); });
}
QIcon Default() {
    return Drawn([](QPainter& p) { Restore(p, false); });
}
QIcon DefaultAll() {
    return Drawn([](QPainter& p) { Restore(p, true); });
}

QIcon Cancel() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(Red.darker(130), 1.2));
        p.setBrush(Red);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(8, 8, 8, 8), 1, 1);
    });
}

QIcon Compare() {
    return Drawn([](QPainter& p) {
        Sheet(p, QRectF(1.5, 3.5, 9, 16));
        Sheet(p, QRectF(13.5, 3.5, 9, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 170, 40, 200));
        for (double y : {7.0, 13.0}) {
            p.drawRect(QRectF(2.5, y, 7, 2.2));
            p.drawRect(QRectF(14.5, y, 7, 2.2));
        }
    });
}

QPixmap Unit(int size) {
    QPixmap pm(size, size);
    // A new pixmap's contents are undefined, so it is cleared before painting; what is not painted
    // stays transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawUnit(p, size);
    return pm;
}

// Draws each size on its own instead of scaling one picture. Pixmaps need the application object,
// so main calls this after creating it.
QIcon Application() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Unit(size));
    return icon;
}

}  // namespace t3icons
