// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QProgressBar;

// Waits `totalMs` while the window stays responsive (its events are
// processed, with 1 ms sleeps between checks), and advances the progress bar
// by one part every `stepMs`.
void WaitWithProgress(int totalMs, QProgressBar* bar, int stepMs);
