// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/OutputApplier.h"

#include <QApplication>
#include <QTreeWidget>

#include "pages/ControlKinds.h"
#include "session/OutArray.h"
#include "session/Targets.h"

namespace {

// Carries out queued output elements as changes to controls or as calls to the host. Drain takes
// elements one by one, Apply keeps the counts and contains exceptions, and ApplyOne picks the
// action by the element's kind. Targets are looked up by name for each element, so a form has to
// be registered before the elements that address it are drained.
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// A log entry keeps the CR LF of the line it logs; the memo shows line ends
// as new lines and nothing else.
QString MemoText(const std::string& s) {
    QString t = Text(s);
    // Pairs go before lone CRs; the other way round "a\r\nb" would become two line ends instead of
    // one.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trailing line ends all go, so "a\r\n\r\n" is logged as "a".
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t;
}

}  // namespace

TOutputApplier::TOutputApplier(TOutputHost& host) : host_(host) {}

void TOutputApplier::RegisterForm(const QString& name, QObject* form) {
    // The applier doesn't own the form. The stored QPointer turns null when the form is destroyed,
    // and registering a name again replaces its form.
    forms_[name] = form;
}

QObject* TOutputApplier::Resolve(const TOutTarget& target) const {
    const auto it = forms_.constFind(Text(target.Form));
    if (it == forms_.constEnd() || it.value().isNull())
        return nullptr;
    QObject* form = it.value().data();
    if (target.Control.empty())
        return form;
    const QString name = Text(target.Control);
    // findChild searches descendants only, so a target that names the form itself as its control
    // is matched here.
    if (form->objectName() == name)
        return form;
    return form->findChild<QObject*>(name, Qt::FindChildrenRecursively);
}

void TOutputApplier::Drain(TOutArray& queue) {
    while (auto element = queue.Take())
        Apply(*element);
}

void TOutputApplier::Apply(const TOutElement& element) {
    // ApplyOne returns false both for a missing target and for a failed apply; a change in this
    // count tells the two apart, so a skipped element isn't also counted as failed.
    const int skippedBefore = skipped_;
    try {
        const bool ok = ApplyOne(element);
        if (skipped_ != skippedBefore)
            return;  // counted as skipped
        if (ok)
            ++applied_;
        else
            ++failed_;
    } catch (...) {
        ++failed_;  // one element's failure never stops the drain
    }
}

void TOutputApplier::SetCursor(const QString& name) {
    const bool wait = name == QLatin1String(t3verb::HourGlass);
    // Qt stacks override cursors. Pushing only on the change to waiting means two hourglass
    // requests in a row need just one restore.
    if (wait && !waitCursor_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!wait && waitCursor_)
        QApplication::restoreOverrideCursor();
    waitCursor_ = wait;
}

bool TOutputApplier::ApplyOne(const TOutElement& element) {
    auto resolve = [&](const TOutTarget& t) -> QObject* {
        QObject* o = Resolve(t);
        if (!o)
            ++skipped_;
        return o;
    };
    switch (element.Kind) {
        case okMemo: {
            const auto& e = static_cast<const TMemoOut&>(element);
            if (!e.Show)
                return true;
            host_.AppendLog(MemoText(e.Value));
            return true;
        }
        case okControl: {
            const auto& e = static_cast<const TControlOut&>(element);
            // Handled before the lookup, because this target stands for the application's cursor
            // and not for a control of a form.
            if (e.Target.Form == "Application" && e.Target.Control == "Cursor") {
                SetCursor(Text(e.Value));
                return true;
            }
            QObject* o = resolve(e.Target);
            return o && ApplyControlText(o, Text(e.Value));
        }
        case okColor: {
            const auto& e = static_cast<const TControlOut&>(element);
            QObject* o = resolve(e.Target);
            return o && ApplyControlColor(o, Text(e.Value));
        }
        case okComp: {
            const auto& e = static_cast<const TCompOut&>(element);
            QObject* o = resolve(e.Target);
            return o && ApplyComponentState(o, Text(e.Value));
        }
        case okFullList: {
            const auto& e = static_cast<const TFullListOut&>(element);
            // A missing target gives null here and is counted as skipped; a control that is no
            // tree widget gives null too, but counts as failed.
            auto* list = qobject_cast<QTreeWidget*>(resolve(e.Target));
            if (!list)
                return false;
            QStringList columns{Text(e.Value)};
            for (const auto& s : e.SubItems)
                columns << Text(s);
            AddListRow(list, columns);
            return true;
        }
        case okClearList: {
            const auto& e = static_cast<const TClearListOut&>(element);
            auto* list = qobject_cast<QTreeWidget*>(resolve(e.Target));
            if (!list)
                return false;
            list->clear();
            return true;
        }
        case okMsg: {
            const auto& e = static_cast<const TMsgOut&>(element);
            host_.ShowMessage(Text(e.Value));
            return true;
        }
        case okStatus: {
            const auto& e = static_cast<const TStatusOut&>(element);
            return host_.SetPanelText(e.Panel, Text(e.Value));
        }
        case okStringGrid: {
            const auto& e = static_cast<const TOutStringGrid&>(element);
            QObject* grid = resolve(e.Target);
            // SetGridCell returns nothing, so a target of another kind has to be turned away here
            // to count as failed.
            if (!grid || KindOf(grid) != TControlKind::StringGrid)
                return false;
            SetGridCell(grid, e.Row, e.Column, Text(e.Value));
            return true;
        }
        default:
            return false;
    }
}
