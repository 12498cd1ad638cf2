// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>

void WaitWithProgress(int totalMs, QProgressBar* bar, int stepMs) {
    QElapsedTimer clock;  // monotonic: a wall-clock jump does not shorten the wait
    clock.start();
    qint64 lastStep = 0;
    while (clock.elapsed() < totalMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
        const qint64 now = clock.elapsed();
        if (bar && stepMs > 0 && now - lastStep >= stepMs) {
            lastStep = now;
            if (bar->value() < bar->maximum())
                bar->setValue(bar->value() + 1);
        }
    }
}
