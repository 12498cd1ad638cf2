// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

// A filled shape that shows a state by its colour (the flags page's
// indicators). Round unless the property `shape` says "rectangle".
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ BrushColor WRITE SetBrushColor)
    Q_PROPERTY(QString shape READ ShapeName WRITE SetShapeName)

  public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor() const { return brush_; }
    void SetBrushColor(const QColor& colour);
    QString ShapeName() const { return shape_; }
    void SetShapeName(const QString& name);

    QSize sizeHint() const override { return {17, 17}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor brush_ = Qt::white;
    QString shape_ = QStringLiteral("circle");
};
