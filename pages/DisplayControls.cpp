// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Adapters of the kinds that show what the session sends and hold no value
// of a page: labels, panes, shapes, progress bars, the memo, menus, timers,
// forms and the rest.

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include "pages/ControlAdapter.h"
#include "pages/PageBase.h"
#include "pages/Shape.h"
#include "session/Targets.h"
#include "ui/SessionTexts.h"

using namespace t3kind;

namespace {

// Defines tables of callables, one table per kind of display control, through which other code
// handles a control it knows merely as a QObject. The static_casts inside check nothing, so a
// table must be paired with objects of its own kind. An applyText result of false means the text
// was not applied, as with an unknown colour name. For labels and panes, copy stores the text in a
// TControlState and dump later prints that stored text, while the shape's dump reads the live
// widget.
void CopyLabelText(QObject* o, TControlState& s) {
    s.Text = static_cast<QLabel*>(o)->text().toStdString();
}

void DumpText(QObject*, const TControlState& s, QString& line) {
    line += Quoted(s.Text);
}

void ResetLabel(QObject* o) {
    auto* w = static_cast<QWidget*>(o);
    ResetFontColour(w);
    ResetFontStyle(w);
}

// The page that holds the control, if any.
TformIncl* PageOf(QObject* o) {
    // The walk starts at the parent, so the object itself is not considered; without a page among
    // its ancestors the result is null.
    for (QObject* p = o->parent(); p; p = p->parent())
        if (auto* page = qobject_cast<TformIncl*>(p))
            return page;
    return nullptr;
}

}  // namespace

const TControlAdapter LabelAdapter = {
    .clear = ResetLabel,
    .clearMarks = ResetLabel,
    .copy = CopyLabelText,
    .applyText =
        [](QObject* o, const QString& text) {
            auto* l = static_cast<QLabel*>(o);
            // A repaint request arrives as text too, so it is sorted out first; otherwise it would
            // replace the caption.
            if (IsRepaint(text)) {
                l->update();
                return true;
            }
            // The page's own rule sees the text before the label shows it. A label outside a page
            // just skips the rule.
            if (TformIncl* page = PageOf(l))
                page->LabelTextRule(l, text);
            t3text::ShowText(l, text);
            return true;
        },
    .applyColour = [](QObject* o, const QColor& c) { SetFontColour(static_cast<QWidget*>(o), c); },
    .dump =
        [](QObject* o, const TControlState& s, QString& line) {
            line += Quoted(s.Text);
            auto* w = static_cast<QWidget*>(o);
            // Qt sets this attribute when a widget has a palette of its own, so an inherited
            // colour stays out of the dump.
            if (w->testAttribute(Qt::WA_SetPalette))
                line += QLatin1Char(' ') + ColorName(w->palette().color(QPalette::WindowText));
        },
};

const TControlAdapter PaneAdapter = {
    .copy = CopyLabelText,
    .applyText =
        [](QObject* o, const QString& text) {
            t3text::ShowText(o, text);
            return true;
        },
    .dump = DumpText,
};

const TControlAdapter ShapeAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            const auto c = ColorFromName(text);
            // An unresolved name leaves the brush as it was.
            if (!c)
                return false;
            static_cast<TShape*>(o)->SetBrushColor(*c);
            return true;
        },
    .dump =
        [](QObject* o, const TControlState&, QString& line) {
            line += QLatin1Char(' ') + ColorName(static_cast<TShape*>(o)->BrushColor());
        },
};

const TControlAdapter ProgressBarAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            auto* bar = static_cast<QProgressBar*>(o);
            if (IsRepaint(text)) {
                bar->update();
                return true;
            }
            const auto v = Decimal(text);
            // Text that gives no number leaves the bar alone. QProgressBar itself ignores a value
            // outside its range, and the result is still true.
            if (!v)
                return false;
            bar->setValue(*v);
            return true;
        },
};

const TControlAdapter MemoAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            // Adds a new paragraph, so earlier messages stay in the memo.
            static_cast<QPlainTextEdit*>(o)->appendPlainText(text);
            return true;
        },
};

const TControlAdapter MenuAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            // This action is the menu's entry in its parent menu or menu bar, so hiding or
            // disabling it affects the menu as a whole.
            QAction* action = static_cast<QMenu*>(o)->menuAction();
            // The show verb affects visibility alone; other text is read as a boolean for the
            // enabled state.
            if (text == QLatin1String(t3verb::Show))
                action->setVisible(true);
            else
                action->setEnabled(TextAsBoolean(text));
            return true;
        },
    .applyState = [](QObject* o, bool on) { static_cast<QMenu*>(o)->menuAction()->setEnabled(on); },
};

const TControlAdapter TimerAdapter = {
    .applyState =
        [](QObject* o, bool on) {
            if (on)
                static_cast<QTimer*>(o)->start();
            else
                static_cast<QTimer*>(o)->stop();
        },
};

const TControlAdapter FormAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            if (text == QLatin1String(t3verb::Close)) {
                // QDialog is tried first because accept() also ends a modal exec() with the
                // Accepted result, which close() would not give.
                if (auto* d = qobject_cast<QDialog*>(o))
                    d->accept();
                else if (auto* w = qobject_cast<QWidget*>(o))
                    w->close();
                return true;
            }
            // Other texts count as handled although they change nothing.
            if (text != QLatin1String(t3verb::Show))
                return true;
            // A page comes to the front of its host; a dialog shows itself.
            if (o->metaObject()->indexOfMethod("BringToFront()") >= 0) {
                // Called by name, so this code needs no page host type; BringToFront has to stay a
                // slot or invokable method without parameters.
                QMetaObject::invokeMethod(o, "BringToFront");
            } else if (auto* w = qobject_cast<QWidget*>(o)) {
                w->show();
                w->raise();
                w->activateWindow();
            }
            return true;
        },
};

const TControlAdapter OtherAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            // An object that is no widget gives null here, and so false.
            auto* w = qobject_cast<QWidget*>(o);
            return w && ShowOrEnable(w, text);
        },
};
