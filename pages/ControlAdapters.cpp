// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QSpinBox>
#include <iterator>

#include "pages/ControlAdapter.h"
#include "session/Targets.h"

namespace {

// Finds the adapter and the dump name of a control kind in one constant table, and holds the
// helpers the adapters share for decimal texts, fonts, palettes and the visible or enabled state.
// A kind's number is its index in the table, so the table has to follow the enum, and the build
// stops when it does not. The font and palette helpers change a copy and hand it back to the
// widget, because Qt gives these out read-only.
struct TEntry {
    TControlKind kind;
    const char* name;  // in DumpControls
    const TControlAdapter* adapter;
};

// In the order of TControlKind, so that a kind is its own index.
constexpr TEntry Adapters[] = {
    {TControlKind::Other, "other", &OtherAdapter},
    {TControlKind::Label, "label", &LabelAdapter},
    {TControlKind::StatusPane, "pane", &PaneAdapter},
    {TControlKind::Panel, "panel", &PaneAdapter},
    {TControlKind::Edit, "edit", &EditAdapter},
    {TControlKind::MaskedEdit, "masked", &MaskedEditAdapter},
    {TControlKind::SpinEdit, "spin", &SpinEditAdapter},
    {TControlKind::CheckBox, "check", &CheckBoxAdapter},
    {TControlKind::FramedCheckBox, "framed-check", &CheckBoxAdapter},
    {TControlKind::RadioButton, "radio", &RadioButtonAdapter},
    {TControlKind::FramedRadioButton, "framed-radio", &FramedRadioButtonAdapter},
    {TControlKind::SpeedButton, "speed", &SpeedButtonAdapter},
    {TControlKind::ToolButton, "tool", &ToolButtonAdapter},
    {TControlKind::Button, "button", &ButtonAdapter},
    {TControlKind::ToolbarButton, "toolbar", &ToolbarButtonAdapter},
    {TControlKind::ComboBox, "combo", &ComboBoxAdapter},
    {TControlKind::ImageComboBox, "image-combo", &ImageComboBoxAdapter},
    {TControlKind::Shape, "shape", &ShapeAdapter},
    {TControlKind::ProgressBar, "progress", &ProgressBarAdapter},
    {TControlKind::Memo, "memo", &MemoAdapter},
    {TControlKind::ListView, "list", &ListViewAdapter},
    {TControlKind::TreeView, "tree", &TreeViewAdapter},
    {TControlKind::StringGrid, "grid", &StringGridAdapter},
    {TControlKind::Menu, "menu", &MenuAdapter},
    {TControlKind::Timer, "timer", &TimerAdapter},
    {TControlKind::Form, "form", &FormAdapter},
};

// Compares each entry's kind with its position. The final count also catches entries missing at
// the end: Form is 25, so 26 entries are needed. This rests on Form staying the last kind.
constexpr bool InKindOrder() {
    std::size_t i = 0;
    for (const TEntry& e : Adapters)
        if (static_cast<std::size_t>(e.kind) != i++)
            return false;
    return i == static_cast<std::size_t>(TControlKind::Form) + 1;
}
static_assert(InKindOrder(), "one adapter per kind, in the order of TControlKind");

const TEntry& EntryOf(TControlKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A number outside the table gets the entry of Other, so both lookups below can use the result
    // without a test.
    return index < std::size(Adapters) ? Adapters[index] : Adapters[0];
}

}  // namespace

const char* KindName(TControlKind kind) {
    return EntryOf(kind).name;
}

const TControlAdapter& AdapterOf(TControlKind kind) {
    return *EntryOf(kind).adapter;
}

namespace t3kind {

std::optional<int> Decimal(const QString& text) {
    bool ok = false;
    // Reads base 10 with an optional sign. " 12 " gives 12; an empty text, "12a" or a number too
    // large for an int gives nothing.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool IsRepaint(const QString& text) {
    return text == QLatin1String(t3verb::Repaint);
}

void ResetFontStyle(QWidget* w) {
    QFont f = w->font();
    // A font with none of the three styles needs no setFont. Family, size and other traits are
    // kept.
    if (!f.bold() && !f.italic() && !f.underline())
        return;
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    w->setFont(f);
}

void SetFontColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

void ResetFontColour(QWidget* w) {
    // Without a palette of its own the widget has nothing to undo. The empty palette set below
    // drops all the widget's own colours, so one given by SetBackground goes as well.
    if (!w->testAttribute(Qt::WA_SetPalette))
        return;
    w->setPalette(QPalette());
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    // Edits and spin boxes paint their field with Base. Other widgets use Window, which a child
    // widget fills in only when autoFillBackground is on.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w)) {
        p.setColor(QPalette::Base, colour);
    } else {
        p.setColor(QPalette::Window, colour);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

QString Quoted(const std::string& text) {
    return QLatin1String(" \"") + QString::fromStdString(text) + QLatin1Char('"');
}

// Every text counts as applied: one that TextAsBoolean does not know disables the widget. "Show"
// leaves the enabled state alone.
bool ShowOrEnable(QWidget* w, const QString& text) {
    if (text == QLatin1String(t3verb::Show))
        w->setVisible(true);
    else
        w->setEnabled(TextAsBoolean(text));
    return true;
}

}  // namespace t3kind
