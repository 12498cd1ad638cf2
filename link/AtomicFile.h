// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Who may read a file the program writes.
enum class TFileAccess {
    // A new file gets what the user's umask leaves of 0666; a file replaced
    // keeps its own mode.
    Shared,
    // A new file is readable by its owner only; a file replaced keeps the
    // mode its owner gave it.
    NewPrivate,
    // Readable by its owner only, also where the file replaced was not (it
    // holds secrets).
    Private,
};

// The one way the program writes a file: `bytes` go to a temporary file in
// the same folder, every write is checked, the file is synced and only then
// renamed over `path`, so that a crash, a full disk or a read-only medium
// never leaves half a file. On failure the old file (if any) is as it was,
// no temporary is left, and `error` names the file and says why (no space,
// a read-only medium, no permission). A symbolic link at `path` stays and
// its target is replaced.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         TFileAccess access = TFileAccess::Shared);

// Why a file operation failed, as the program says it: no space left, a
// read-only medium, no permission; else the system's own text.
std::string FileErrorReason(int errorNumber);
