/*
 * Prints each message to standard error behind a fixed prefix, with warnings and errors labelled;
 * the parent and the caption are dropped, and no call waits.
 */
#include "app/ConsoleDialogs.h"

#include <cstdio>

namespace {

void Print(const char* kind, const QString& text) {
    std::fprintf(stderr, "t3config: %s%s\n", kind, qPrintable(text));
}

}  // namespace

void TConsoleDialogs::Message(QWidget*, const QString& text, const QString&) {
    Print("", text);
}

void TConsoleDialogs::Warning(QWidget*, const QString& text, const QString&) {
    Print("warning: ", text);
}

void TConsoleDialogs::Error(QWidget*, const QString& text, const QString&) {
    Print("error: ", text);
}
