// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The control kinds. This header tells the kinds apart and offers the
// operations on a control: the five page operations, the copy of its state
// for the worker, and how an output element's text or colour is applied to
// it. What each kind does lives in its adapter, one per kind in one table
// (ControlAdapter.h).
//
// Kinds and the Qt widgets that play them. Where Qt does not tell two kinds
// apart, the dynamic property `kind` names the kind in the .ui file (a
// control's default is its dynamic property `hint`):
//
//   kind                  Qt class                         `kind` property
//   label                 QLabel                           -
//   status pane           QLabel                           "pane"
//   panel                 QLabel                           "panel"
//   edit                  QLineEdit                        -
//   masked edit           QLineEdit (with an input mask)   "masked"
//   spin edit             QSpinBox                         -
//   check box             QCheckBox                        -
//   framed check box      QCheckBox                        "framed"
//   radio button          QRadioButton                     -
//   framed radio button   QRadioButton                     "framed"
//   toggle (speed) button QToolButton/QPushButton, checkable "speed"
//   tool button           QToolButton (a page's toolbar)   -
//   button                QPushButton                      -
//   toolbar button        QAction (the main toolbar)       -
//   drop-down list        QComboBox                        -
//   image drop-down list  QComboBox (items with icons)     "image"
//   shape                 TShape                           -
//   progress bar          QProgressBar                     -
//   memo                  QPlainTextEdit                   -
//   list view             QTreeWidget                      "list"
//   tree view             QTreeWidget                      -
//   string grid           QTableWidget                     (fixedRows/fixedCols, default 1/1)
//   menu                  QMenu                            -
//   timer                 QTimer                           -
//   form                  a page or a dialog               -
//
// An edit or masked edit whose text the unit takes as a whole number has the
// dynamic property `number` (true) as well, so that a settings file can be
// checked before anything of it is sent.
//
// Firing rules. Assigning a value by code must fire the same page handlers
// as a user's change only where the page rules rely on it. Pages therefore
// connect their handlers through the On* helpers below, which pick the Qt
// signal that has the right rule:
//   edit, masked edit  textChanged: fires on a change by code too, never for
//                      an equal text, so a handler that writes back a
//                      normalised text stops after one pass;
//   check box          toggled: fires whenever the state changes;
//   radio button       toggled(true): only when it becomes checked;
//   drop-down list     activated: a selection by code fires nothing;
//   toggle button      clicked: setting the pressed state by code fires nothing.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "session/PageSnapshot.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TIniFile;

enum class TControlKind {
    Other,
    Label,
    StatusPane,
    Panel,
    Edit,
    MaskedEdit,
    SpinEdit,
    CheckBox,
    FramedCheckBox,
    RadioButton,
    FramedRadioButton,
    SpeedButton,
    ToolButton,
    Button,
    ToolbarButton,
    ComboBox,
    ImageComboBox,
    Shape,
    ProgressBar,
    Memo,
    ListView,
    TreeView,
    StringGrid,
    Menu,
    Timer,
    Form,
};

TControlKind KindOf(const QObject* control);

// Items of a drop-down list filled by code with texts the engine knows by
// caption keep that caption under this role and show its translation.
inline constexpr int ItemSourceRole = Qt::UserRole + 0x1551;
// The item's caption as it came: the source kept under ItemSourceRole, else
// the item's text.
QString ItemSourceText(const QComboBox* box, int index);
// A row of a list view from cells as they came: each shown translated where
// the engine's texts know it ("По времени", "ДА"), the cell as it came kept
// under ItemSourceRole for what is written to files.
void AddListRow(QTreeWidget* list, const QStringList& cells);
// A list cell as it came.
QString ListCellSource(const QTreeWidgetItem* item, int column);
// Every kept cell of the list shown anew in the language in force.
void RetranslateListCells(QTreeWidget* list);
const char* KindName(TControlKind kind);

// ---- the five page operations, per control ----
void ClearControlValue(QObject* control);
void ClearControlMarks(QObject* control);
// False when the hint could not be converted: the control is left as it was.
bool LoadControlDefault(QObject* control);
void SaveControl(QObject* control, TIniFile& ini, const QString& section);
void LoadControl(QObject* control, const TIniFile& ini, const QString& section);

// Checks or unchecks a check box or radio button. Unchecking the checked
// button of an exclusive group (a QButtonGroup, or the radio buttons of one
// parent) leaves the group with none checked, which Qt alone refuses: a unit
// or a file that names no operating mode shows none.
void SetButtonChecked(QAbstractButton* button, bool checked);

// Hands the control what is still being typed into it, before its value is
// taken: a grid's open cell editor commits to its cell and closes, a spin
// box takes the text typed into it. Edits and masked edits hold each key at
// once; other kinds have nothing pending.
void CommitPendingEdit(QObject* control);

// The state the worker may read.
TControlState CopyControlState(QObject* control);

// ---- checks before values go out ----
// A value of a settings file that its control cannot take as it stands.
struct TValueProblem {
    QString section;
    QString key;
    QString value;
    QString reason;
    QString made = {};  // what the page would make of the value, when it would change it
};
// What keeps `control` from taking its value in `ini` as it stands: no whole
// number where one belongs (spin edits, number fields, check boxes, radio
// and toggle buttons, lists), an item the list does not have, a text the
// field's input mask does not take. Nothing when the value fits or the file
// has none. A number field may be left empty unless it has an input mask.
std::optional<TValueProblem> CheckIniValue(QObject* control, const TIniFile& ini,
                                           const QString& section);
// Why an edit cannot take `value` as it stands for the unit: a number
// field's text that is no whole number or lies outside the field's
// `minimum` to `maximum`; a text longer than one command line carries
// (DevConst::MaxValueChars; the field's typing limit plays no part), with a
// control character, or not of the field's `textForm` ("host": an IPv4
// address or a host name; "phone": a phone number). Empty when it can; an
// empty number field can.
QString EditValueProblem(const QObject* control, const QString& value);
// The reason given for a text longer than DevConst::MaxValueChars.
QString LongerThanACommandLine();
// Why the control's value cannot be sent as it stands: a number field in use
// on `form` (not hidden, not disabled) that holds no whole number, or one
// EditValueProblem refuses. Empty when it can.
QString SendProblem(QObject* control, QWidget* form);

// ---- output elements ----
// Kind 2: set the control from a text. False when the text did not convert
// (the control keeps its state) or the kind takes no text.
bool ApplyControlText(QObject* control, const QString& text);
// Kind 11: a colour mark.
bool ApplyControlColor(QObject* control, const QString& colourName);
// Kind 3: the enabled state of a menu, menu item, timer or tree view.
bool ApplyComponentState(QObject* control, const QString& text);
// A press as the unit's sequences ask for it ("CLICK"): runs the control's
// action even while it is disabled, as the sequences expect.
void PressControl(QObject* control);

// ---- texts and colours ----
// "True"/"False" in any letter case, or a decimal number (non-zero is true);
// anything else is false.
bool TextAsBoolean(const QString& text);
// The boolean of a hint: "TRUE"/"FALSE" in any case or a number; nothing for
// any other text.
std::optional<bool> HintBoolean(const QString& hint);
// "clBlue", "clRed", "clLime", "clGreen" and the other standard names, or "$"
// and eight hex digits (blue in the third byte from the right, red lowest).
std::optional<QColor> ColorFromName(const QString& name);
QString ColorName(const QColor& colour);

// The hint (default) of a control; empty when it has none.
QString HintOf(const QObject* control);

// Grid cells counted as the sequences count them: from 0, with the fixed
// row and column (the table's headers) included.
QString GridCell(const QObject* grid, int row, int column);
void SetGridCell(QObject* grid, int row, int column, const QString& text);
int GridRowCount(const QObject* grid);

// The label and value controls of a page, in the order of its form
// description: named children whose names are ours (not Qt's inner parts).
std::vector<QObject*> OwnedControls(QWidget* form);

// A text dump of the controls' state, one line per control, for tests and
// for looking at a page without a screen.
QString DumpControls(QWidget* form);

// ---- the firing rules (see the top of this file) ----
void OnTextChange(QLineEdit* edit, QObject* context, std::function<void()> handler);
void OnCheckChange(QCheckBox* box, QObject* context, std::function<void()> handler);
void OnBecomeChecked(QRadioButton* radio, QObject* context, std::function<void()> handler);
void OnUserSelect(QComboBox* box, QObject* context, std::function<void()> handler);
void OnPress(QAbstractButton* button, QObject* context, std::function<void()> handler);
