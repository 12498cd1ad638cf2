// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Adapters of the buttons: check boxes and radio buttons (plain and framed),
// toggle (speed) buttons, tool buttons, buttons and the main toolbar's
// buttons.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>

#include "pages/ControlAdapter.h"
#include "session/Targets.h"
#include "ui/IniFile.h"

using namespace t3kind;

void SetButtonChecked(QAbstractButton* b, bool checked) {
    if (checked || !b->isChecked()) {
        b->setChecked(checked);
        return;
    }
    // Exclusivity is lifted for the one change only.
    if (QButtonGroup* group = b->group(); group && group->exclusive()) {
        group->setExclusive(false);
        b->setChecked(false);
        group->setExclusive(true);
    } else if (b->autoExclusive()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    } else {
        b->setChecked(false);
    }
}

void PressControl(QObject* o) {
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        if (b->isEnabled())
            b->click();
        else
            emit b->clicked(b->isChecked());
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        if (a->isEnabled())
            a->trigger();
        else
            emit a->triggered(a->isChecked());
    }
}

namespace {

QAbstractButton* Button(QObject* o) {
    return static_cast<QAbstractButton*>(o);
}

// The one place a check box's or radio button's state is set.
void SetChecked(QObject* o, bool checked) {
    SetButtonChecked(Button(o), checked);
}

// A caption of exactly "!" is a mark, not a caption.
void ClearExclamation(QAbstractButton* b) {
    if (b->text() == QLatin1String("!"))
        b->setText(QString());
}

void ClearMarks(QObject* o) {
    ResetFontStyle(Button(o));
    ClearExclamation(Button(o));
}

bool LoadCheckedDefault(QObject* o, const QString& hint) {
    const auto b = HintBoolean(hint);
    if (!b)
        return false;
    SetChecked(o, *b);
    return true;
}

void SaveChecked(QObject* o, TIniFile& ini, const QString& section, const QString& key) {
    ini.WriteBool(section, key, Button(o)->isChecked());
}

void LoadChecked(QObject* o, const TIniFile& ini, const QString& section, const QString& key) {
    SetChecked(o, ini.ReadBool(section, key, Button(o)->isChecked()));
}

QString CheckBoolean(QObject*, const QString& value) {
    if (!Decimal(value))
        return QStringLiteral("is no whole number (1 or 0)");
    return {};
}

void CopyChecked(QObject* o, TControlState& s) {
    s.Checked = Button(o)->isChecked();
    s.Text = Button(o)->text().toStdString();
}

bool ApplyChecked(QObject* o, const QString& text) {
    SetChecked(o, TextAsBoolean(text));
    return true;
}

void Background(QObject* o, const QColor& c) {
    SetBackground(static_cast<QWidget*>(o), c);
}

void DumpChecked(QObject*, const TControlState& s, QString& line) {
    line += s.Checked ? QLatin1String(" on") : QLatin1String(" off");
    if (!s.Text.empty())
        line += Quoted(s.Text);
}

// The one place a toggle button's pressed state is set.
void SetDown(QObject* o, bool down) {
    Button(o)->setChecked(down);
}

bool ApplyEnabled(QObject* o, const QString& text) {
    static_cast<QWidget*>(o)->setEnabled(TextAsBoolean(text));
    return true;
}

// What every check box and radio button does; they differ only in the marks
// they carry and in what a read blanks.
constexpr TControlAdapter Checkable(void (*clear)(QObject*), void (*clearMarks)(QObject*)) {
    return {
        .clear = clear,
        .clearMarks = clearMarks,
        .loadDefault = LoadCheckedDefault,
        .save = SaveChecked,
        .load = LoadChecked,
        .check = CheckBoolean,
        .copy = CopyChecked,
        .applyText = ApplyChecked,
        .applyColour = Background,
        .dump = DumpChecked,
    };
}

void ClearCheckBox(QObject* o) {
    ResetFontStyle(Button(o));
    SetChecked(o, false);
    ClearExclamation(Button(o));
}

}  // namespace

const TControlAdapter CheckBoxAdapter = Checkable(ClearCheckBox, ClearMarks);
// A radio button is not blanked before a read: the unit's answer checks one
// of its group.
const TControlAdapter RadioButtonAdapter = Checkable(ClearMarks, ClearMarks);
// A framed radio button carries no marks.
const TControlAdapter FramedRadioButtonAdapter = Checkable(nullptr, nullptr);

const TControlAdapter SpeedButtonAdapter = {
    .save = SaveChecked,
    // A file without the key gives the button its default where it has one.
    .load =
        [](QObject* o, const TIniFile& ini, const QString& section, const QString& key) {
            const bool def = HintBoolean(HintOf(o)).value_or(Button(o)->isChecked());
            SetDown(o, ini.ReadBool(section, key, def));
        },
    .check = CheckBoolean,
    .copy =
        [](QObject* o, TControlState& s) {
            s.Down = Button(o)->isChecked();
            s.Text = Button(o)->text().toStdString();
        },
    // Only the exact text "false" releases it.
    .applyText =
        [](QObject* o, const QString& text) {
            SetDown(o, text != QLatin1String("false"));
            return true;
        },
    .dump = [](QObject*, const TControlState& s,
               QString& line) { line += s.Down ? QLatin1String(" down") : QLatin1String(" up"); },
};

const TControlAdapter ToolButtonAdapter = {
    .applyText = ApplyEnabled,
};

const TControlAdapter ButtonAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            if (t3verb::IsClick(text.toStdString())) {
                PressControl(o);
                return true;
            }
            return ApplyEnabled(o, text);
        },
};

const TControlAdapter ToolbarButtonAdapter = {
    .applyText =
        [](QObject* o, const QString& text) {
            if (t3verb::IsClick(text.toStdString()))
                PressControl(o);
            else
                static_cast<QAction*>(o)->setEnabled(TextAsBoolean(text));
            return true;
        },
    .applyState = [](QObject* o, bool on) { static_cast<QAction*>(o)->setEnabled(on); },
};
