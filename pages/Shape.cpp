// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/Shape.h"

#include <QPainter>

// Draws a state indicator in one colour: the setters store the colour or the outline's name and
// ask for a repaint, and paintEvent draws from those fields.
TShape::TShape(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(13, 13);
}

void TShape::SetBrushColor(const QColor& colour) {
    if (brush_ == colour)
        return;
    brush_ = colour;
    update();
}

void TShape::SetShapeName(const QString& name) {
    shape_ = name;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(isEnabled() ? brush_ : brush_.lighter(130));
    // The two pixels leave room for the outline: at 17 by 17 the side is 15 and starts at 1.
    const int side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    if (shape_ == QLatin1String("rectangle"))
        p.drawRect(r);
    else
        p.drawEllipse(r);
}
