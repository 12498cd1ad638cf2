// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/OutputApplier.h"

class TformMain;

// The main window's side of the output applier: message boxes through the
// window's dialogs, its status bar panels and its log memo.
class TWindowOutput : public TOutputHost {
  public:
    explicit TWindowOutput(TformMain& window) : window_(window) {}

    void ShowMessage(const QString& text) override;
    bool SetPanelText(int panel, const QString& text) override;
    void AppendLog(const QString& text) override;

  private:
    TformMain& window_;
};
