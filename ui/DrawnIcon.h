// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <functional>
#include <initializer_list>

class QPainter;

// An icon drawn rather than shipped as a picture: `draw` paints on a square
// of `units` x `units`, scaled onto a transparent pixmap of each size.
QIcon DrawnIcon(double units, std::initializer_list<int> sizes,
                const std::function<void(QPainter&)>& draw);
