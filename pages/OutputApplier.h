// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include "session/OutElement.h"

class QObject;
class TOutArray;

// What the applier needs of the window it applies to beyond its forms:
// message boxes, the status bar and the log memo. A front end without them
// answers as it sees fit.
class TOutputHost {
  public:
    virtual ~TOutputHost() = default;

    // A message box with one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The text of a status bar panel; false when there is no such panel.
    virtual bool SetPanelText(int panel, const QString& text) = 0;
    // One entry of the session log, its line ends already new lines.
    virtual void AppendLog(const QString& text) = 0;
};

// Applies the output queue's elements to the controls of registered forms.
// A target is resolved by name when its element is applied: the form's
// component name (a registered form), then the control's component name
// within it. A target that resolves to nothing is skipped and counted; an
// element that fails to apply is swallowed, and the drain goes on with the
// next.
class TOutputApplier {
  public:
    explicit TOutputApplier(TOutputHost& host);

    void RegisterForm(const QString& name, QObject* form);
    QObject* Resolve(const TOutTarget& target) const;

    // Takes and applies everything pending, in order.
    void Drain(TOutArray& queue);
    void Apply(const TOutElement& element);

    int Skipped() const { return skipped_; }
    int Failed() const { return failed_; }
    int Applied() const { return applied_; }

  private:
    bool ApplyOne(const TOutElement& element);
    void SetCursor(const QString& name);

    TOutputHost& host_;
    QHash<QString, QPointer<QObject>> forms_;
    int skipped_ = 0;
    int failed_ = 0;
    int applied_ = 0;
    bool waitCursor_ = false;
};
