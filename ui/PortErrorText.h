// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

// How a text of the program reaches its reader: the window's translators
// (QCoreApplication::translate) unless the caller gives another, as the
// command line does for its English messages.
using TTranslateText = QString (*)(const char* context, const char* source);

// The message shown when a port does not open: the fixed first line with
// the error text, then what it means and what to do, in plain words.
QString PortOpenMessage(const std::exception& error, const QString& device);
// What the device is, for the advice: the dialout group is the answer to a
// serial port that may not be opened, not to a pseudo-terminal or a file.
enum class TPortKind { Serial, PseudoTerminal, Other };
TPortKind PortKindOf(const QString& device);
// The plain-words part alone, by the system's error number; empty when there
// is nothing more to say. For a busy port, `holder` names the process that
// has it open when that is known.
QString PortOpenAdvice(int systemError, const QString& device, TPortKind kind,
                       const QString& holder = {}, TTranslateText translate = nullptr);
QString PortOpenAdvice(int systemError, const QString& device);
