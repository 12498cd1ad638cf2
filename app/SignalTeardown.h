// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into a Qt signal on
// the window thread, so that they end the program the way closing the
// window does (the cable session closed, the call hung up) instead of
// killing it mid-exchange. The handler only writes the signal's number into
// a pipe and puts the default action back: a second signal ends the
// program at once, should the teardown hang on a dead line.
class TSignalTeardown : public QObject {
    Q_OBJECT

  public:
    TSignalTeardown(std::initializer_list<int> signos, QObject* parent = nullptr);
    ~TSignalTeardown() override;

  signals:
    void Raised(int signo);

  private:
    void OnReadable();

    QSocketNotifier* notifier_ = nullptr;
};
