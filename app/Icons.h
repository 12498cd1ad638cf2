// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn rather than shipped as image files.
namespace t3icons {

QIcon Connect();
QIcon Disconnect();
QIcon Read();
QIcon ReadAll();
QIcon Write();
QIcon WriteAll();
QIcon Default();
QIcon DefaultAll();
// Stops the read or write of settings in progress.
QIcon Cancel();
// The unit's settings beside a file's: two sheets, the lines that differ marked.
QIcon Compare();
// The unit: a small tracker box under GPS arcs, for the window and the about box.
QPixmap Unit(int size);
QIcon Application();

}  // namespace t3icons
