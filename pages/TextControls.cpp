// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Adapters of the kinds that hold a typed value: edit, masked edit and spin
// edit.

#include <QLineEdit>
#include <QSpinBox>

#include "device/ValueCodec.h"
#include "pages/ControlAdapter.h"
#include "ui/IniFile.h"

using namespace t3kind;

namespace {

// The one place an edit's text is set.
bool SetEditText(QObject* o, const QString& text) {
    static_cast<QLineEdit*>(o)->setText(text);
    return true;
}

// The one place a spin edit's value is set: false when the text is no
// decimal number, and the value stays.
bool SetSpinText(QObject* o, const QString& text) {
    const auto v = Decimal(text);
    if (!v)
        return false;
    static_cast<QSpinBox*>(o)->setValue(*v);
    return true;
}

void ResetStyle(QObject* o) {
    ResetFontStyle(static_cast<QWidget*>(o));
}

void SaveEdit(QObject* o, TIniFile& ini, const QString& section, const QString& key) {
    ini.WriteString(section, key, static_cast<QLineEdit*>(o)->text());
}

void CopyEdit(QObject* o, TControlState& s) {
    s.Text = static_cast<QLineEdit*>(o)->text().toStdString();
}

void Background(QObject* o, const QColor& c) {
    SetBackground(static_cast<QWidget*>(o), c);
}

void DumpText(QObject*, const TControlState& s, QString& line) {
    line += Quoted(s.Text);
}

}  // namespace

const TControlAdapter EditAdapter = {
    .clear =
        [](QObject* o) {
            SetEditText(o, QString());
            ResetStyle(o);
        },
    .clearMarks = ResetStyle,
    .loadDefault = SetEditText,
    .save = SaveEdit,
    .load =
        [](QObject* o, const TIniFile& ini, const QString& section, const QString& key) {
            SetEditText(o, ini.ReadString(section, key, static_cast<QLineEdit*>(o)->text()));
        },
    .check = [](QObject* o, const QString& value) { return EditValueProblem(o, value); },
    .copy = CopyEdit,
    .applyText = SetEditText,
    .applyColour = Background,
    .dump = DumpText,
};

const TControlAdapter MaskedEditAdapter = {
    .loadDefault = SetEditText,
    .save = SaveEdit,
    // A file without the key gives the field its default, not what it showed.
    .load = [](QObject* o, const TIniFile& ini, const QString& section,
               const QString& key) { SetEditText(o, ini.ReadString(section, key, HintOf(o))); },
    .check = [](QObject* o, const QString& value) -> QString {
        int number = 0;
        if (o->property("number").toBool() && !ParseDecimal(value.toStdString(), number))
            return QStringLiteral("is no whole number");
        // The mask drops what it does not take: what is left must be the text.
        const QString mask = static_cast<QLineEdit*>(o)->inputMask();
        QLineEdit probe;
        probe.setInputMask(mask);
        probe.setText(value);
        if (probe.text() != value)
            return QStringLiteral("does not fit the field's form ") + mask;
        return {};
    },
    .copy = CopyEdit,
    .applyText = SetEditText,
    .applyColour = Background,
    .dump = DumpText,
};

const TControlAdapter SpinEditAdapter = {
    .clear = ResetStyle,
    .clearMarks = ResetStyle,
    .loadDefault = SetSpinText,
    .save =
        [](QObject* o, TIniFile& ini, const QString& section, const QString& key) {
            ini.WriteString(section, key, QString::number(static_cast<QSpinBox*>(o)->value()));
        },
    .load =
        [](QObject* o, const TIniFile& ini, const QString& section, const QString& key) {
            const int shown = static_cast<QSpinBox*>(o)->value();
            SetSpinText(o, ini.ReadString(section, key, QString::number(shown)));
        },
    .check = [](QObject* o, const QString& value) -> QString {
        const auto v = Decimal(value);
        if (!v)
            return QStringLiteral("is no whole number");
        const auto* spin = static_cast<QSpinBox*>(o);
        if (*v < spin->minimum() || *v > spin->maximum())
            return QStringLiteral("lies outside %1 to %2")
                .arg(spin->minimum())
                .arg(spin->maximum());
        return {};
    },
    .commitPending = [](QObject* o) { static_cast<QSpinBox*>(o)->interpretText(); },
    .copy = [](QObject* o,
               TControlState& s) { s.Text = std::to_string(static_cast<QSpinBox*>(o)->value()); },
    .applyText = SetSpinText,
    .applyColour = Background,
    .dump = DumpText,
};
