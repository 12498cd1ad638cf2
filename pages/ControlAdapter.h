// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One adapter per control kind, kept in one table indexed by the kind
// (ControlAdapters.cpp). The public operations of ControlKinds.h look the
// control's kind up and call its adapter; an operation an adapter leaves
// empty does nothing for that kind (an output element then counts as
// applied, except where noted).
//
// Each adapter sets its control's value in one place: the defaults, the INI
// load and the applier's text read the value by their own rule and hand it
// to the same setter.

#include <QColor>
#include <QString>
#include <optional>
#include <string>

#include "pages/ControlKinds.h"

struct TControlAdapter {
    // Blanks the value and removes the marks (before a read).
    void (*clear)(QObject* control) = nullptr;
    // Removes the marks only (before a write).
    void (*clearMarks)(QObject* control) = nullptr;
    // False when the hint does not convert; the control is left as it was.
    bool (*loadDefault)(QObject* control, const QString& hint) = nullptr;
    void (*save)(QObject* control, TIniFile& ini, const QString& section,
                 const QString& key) = nullptr;
    void (*load)(QObject* control, const TIniFile& ini, const QString& section,
                 const QString& key) = nullptr;
    // Why a settings file's value cannot be taken as it stands; empty when it can.
    QString (*check)(QObject* control, const QString& value) = nullptr;
    // Hands the control what is still being typed into it.
    void (*commitPending)(QObject* control) = nullptr;
    // The kind's share of the snapshot (visibility and enabled state are common).
    void (*copy)(QObject* control, TControlState& state) = nullptr;
    // Output element kind 2; false when the text does not convert. Empty: the
    // kind takes no text.
    bool (*applyText)(QObject* control, const QString& text) = nullptr;
    // Output element kind 11.
    void (*applyColour)(QObject* control, const QColor& colour) = nullptr;
    // Output element kind 3; empty: the kind takes no state.
    void (*applyState)(QObject* control, bool on) = nullptr;
    // The kind's part of its line in DumpControls.
    void (*dump)(QObject* control, const TControlState& state, QString& line) = nullptr;
};

const TControlAdapter& AdapterOf(TControlKind kind);

// The adapters, by group of kinds (DisplayControls.cpp, TextControls.cpp,
// ButtonControls.cpp, ListControls.cpp).
extern const TControlAdapter LabelAdapter;
extern const TControlAdapter PaneAdapter;  // status pane and panel
extern const TControlAdapter ShapeAdapter;
extern const TControlAdapter ProgressBarAdapter;
extern const TControlAdapter MemoAdapter;
extern const TControlAdapter MenuAdapter;
extern const TControlAdapter TimerAdapter;
extern const TControlAdapter FormAdapter;
extern const TControlAdapter OtherAdapter;
extern const TControlAdapter EditAdapter;
extern const TControlAdapter MaskedEditAdapter;
extern const TControlAdapter SpinEditAdapter;
extern const TControlAdapter CheckBoxAdapter;  // plain and framed
extern const TControlAdapter RadioButtonAdapter;
extern const TControlAdapter FramedRadioButtonAdapter;
extern const TControlAdapter SpeedButtonAdapter;
extern const TControlAdapter ToolButtonAdapter;
extern const TControlAdapter ButtonAdapter;
extern const TControlAdapter ToolbarButtonAdapter;
extern const TControlAdapter ComboBoxAdapter;
extern const TControlAdapter ImageComboBoxAdapter;
extern const TControlAdapter ListViewAdapter;
extern const TControlAdapter TreeViewAdapter;
extern const TControlAdapter StringGridAdapter;

// Helpers the adapters share (ControlAdapters.cpp).
namespace t3kind {

// Decimal text as the unit's values and the INI files write it.
std::optional<int> Decimal(const QString& text);
// The output queue's "repaint only" text.
bool IsRepaint(const QString& text);
void ResetFontStyle(QWidget* w);
void SetFontColour(QWidget* w, const QColor& colour);
// Back to the system's window-text colour.
void ResetFontColour(QWidget* w);
void SetBackground(QWidget* w, const QColor& colour);
// " \"text\"" for a dump line.
QString Quoted(const std::string& text);
// "Show" makes the widget visible, any other text sets its enabled state.
bool ShowOrEnable(QWidget* w, const QString& text);

}  // namespace t3kind
