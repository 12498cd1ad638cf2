// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/RevealButton.h"

#include <QCoreApplication>

#include <QAbstractButton>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// An eye, drawn so the button needs no picture file.
QPixmap EyePixmap(int size, const QColor& ink) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is given in fractions of the size, so one drawing serves each icon size.
    const qreal s = size;
    QPainterPath lid;
    lid.moveTo(s * 0.06, s * 0.5);
    lid.quadTo(s * 0.5, s * 0.05, s * 0.94, s * 0.5);
    lid.quadTo(s * 0.5, s * 0.95, s * 0.06, s * 0.5);
    // The outline grows with the icon: about 1.1 pixels at 16 and 2.3 at 32. The minimum of 1
    // takes over below size 14.
    p.setPen(QPen(ink, qMax(1.0, s / 14.0)));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.17, s * 0.17);
    return pm;
}

}  // namespace

void AttachRevealButton(QAbstractButton* button, QLineEdit* edit) {
    QIcon icon;
    const QColor ink = button->palette().color(QPalette::ButtonText);
    for (int size : {16, 24, 32})
        icon.addPixmap(EyePixmap(size, ink));
    button->setIcon(icon);
    // A checkable button would stay down after a click, while the text is to show just as long as
    // it is held.
    button->setCheckable(false);
    RetranslateRevealButton(button);
    edit->setEchoMode(QLineEdit::Password);
    // The edit is the connection's context object, so Qt drops the connection when the edit is
    // destroyed and the lambda can't reach a dead pointer.
    QObject::connect(button, &QAbstractButton::pressed, edit,
                     [edit] { edit->setEchoMode(QLineEdit::Normal); });
    QObject::connect(button, &QAbstractButton::released, edit,
                     [edit] { edit->setEchoMode(QLineEdit::Password); });
}

// The text is translated at the time of the call, so call it again after a language change.
void RetranslateRevealButton(QAbstractButton* button) {
    button->setToolTip(
        QCoreApplication::translate("RevealButton", "Показать пароль, пока кнопка нажата"));
}
