// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/LogMemoWriter.h"

void TLogMemoWriter::Write(const std::string& text) {
    output_.PutMemo(memo_, text, true, true);
}
