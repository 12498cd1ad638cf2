#pragma once

#include "pages/Dialogs.h"

// The boxes of a run that draws the window and exits (--screenshot): no one
// is there to press OK, so messages go to standard error instead of waiting
// in a box. Everything else is as in TQtDialogs.
class TConsoleDialogs : public TQtDialogs {
  public:
    void Message(QWidget* parent, const QString& text, const QString& caption) override;
    void Warning(QWidget* parent, const QString& text, const QString& caption) override;
    void Error(QWidget* parent, const QString& text, const QString& caption) override;
};
