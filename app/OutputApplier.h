#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>

#include "session/OutElement.h"

class QObject;
class TOutArray;
class TformMain;

// Applies the output queue's elements to the window's controls. A target is
// resolved by name when its element is applied: the form's component name
// (a registered form), then the control's component name within it. A
// target that resolves to nothing is skipped and counted; an element that
// fails to apply is swallowed, and the drain goes on with the next.
class TOutputApplier {
public:
    explicit TOutputApplier(TformMain& window);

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

    TformMain& window_;
    QHash<QString, QPointer<QObject>> forms_;
    int skipped_ = 0;
    int failed_ = 0;
    int applied_ = 0;
    bool waitCursor_ = false;
};
