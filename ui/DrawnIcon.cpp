// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DrawnIcon.h"

#include <QPainter>
#include <QPixmap>

// Paints the picture anew for each size rather than resizing one: with 16 units and size 32 the
// scale is 2, so `draw` keeps to its own coordinates.
QIcon DrawnIcon(double units, std::initializer_list<int> sizes,
                const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : sizes) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / units, size / units);
        draw(p);
        // Painting must be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
