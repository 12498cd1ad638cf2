#include "pages/ChannelIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace t3channelicons {
namespace {

const QColor Ink(40, 60, 90);
const QColor Grey(140, 140, 145);
const QColor Red(200, 50, 40);
const QColor Blue(30, 110, 200);
const QColor Green(40, 150, 60);
const QColor Paper(255, 250, 225);

// Draws at 16 x 16 units onto pixmaps of the usual list sizes.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        draw(p);
        icon.addPixmap(pm);
    }
    return icon;
}

// A telephone handset lying on its back, ear piece left, mouth piece right.
QPainterPath Handset() {
    QPainterPath path;
    path.moveTo(1.5, 9.5);
    path.cubicTo(1.5, 5.5, 4.5, 3.5, 8, 3.5);
    path.cubicTo(11.5, 3.5, 14.5, 5.5, 14.5, 9.5);
    path.lineTo(11, 10.5);
    path.lineTo(10, 7.5);
    path.cubicTo(8.7, 7.1, 7.3, 7.1, 6, 7.5);
    path.lineTo(5, 10.5);
    path.closeSubpath();
    return path;
}

void NotUsed(QPainter& p) {
    p.setPen(QPen(Grey, 1));
    p.setBrush(QColor(225, 225, 228));
    p.drawPath(Handset().translated(0, 1.5));
    p.setPen(QPen(Red, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(3.6, 12.4), QPointF(12.4, 3.6));
}

void DataCall(QPainter& p) {
    // Two arrows, one each way: data going out and coming in.
    auto arrow = [&](double y, bool right, const QColor& colour) {
        p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
        const double from = right ? 2 : 14;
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
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

void VoiceCall(QPainter& p) {
    p.setPen(QPen(Ink, 1));
    p.setBrush(Green);
    p.drawPath(Handset().translated(0, 2));
    // Sound waves above the handset.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Green, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(5.5, 0.5, 5, 4), 30 * 16, 120 * 16);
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
        default:
            return Drawn(NotUsed);
    }
}

}  // namespace t3channelicons
