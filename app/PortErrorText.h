#pragma once

#include <QString>
#include <exception>

// The message shown when a port does not open: the fixed first line with
// the error text, then what it means and what to do, in plain words.
QString PortOpenMessage(const std::exception& error, const QString& device);
// What the device is, for the advice: the dialout group is the answer to a
// serial port that may not be opened, not to a pseudo-terminal or a file.
enum class TPortKind { Serial, PseudoTerminal, Other };
TPortKind PortKindOf(const QString& device);
// The plain-words part alone, by the system's error number; empty when there
// is nothing more to say.
QString PortOpenAdvice(int systemError, const QString& device, TPortKind kind);
QString PortOpenAdvice(int systemError, const QString& device);
