// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageBase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "pages/ControlKinds.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"

// Gives settings pages their shared behaviour: clearing, loading, saving, checking and captions.
// The value operations walk the controls from OwnedControls and leave the work on each to the
// functions for its kind, with the page's object name as INI section. Caption tooltips start with
// the first GiveCaptionTooltips call, and from then on each language change renews them.
TformIncl::TformIncl(QWidget* parent) : QWidget(parent) {
    // The default loader of combo boxes climbs the parents to the object with this mark and uses
    // its name as translation context for the hint.
    setProperty("kind", QStringLiteral("form"));
}

void TformIncl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Captions are translated first, since the tooltips below are copied from them and would
        // otherwise keep the old language.
        Retranslate();
        t3text::RetranslateShown(this);
        if (tooltipsGiven_)
            GiveCaptionTooltips();
    }
    QWidget::changeEvent(event);
}

namespace {

// A control's name without its kind prefix ("etObjNum" -> "ObjNum").
QString Stem(const QString& name) {
    for (const char* prefix : {"et", "me", "cb", "rb", "se", "sg", "SG"}) {
        const QString p = QString::fromLatin1(prefix);
        // The capital after the prefix keeps ordinary words whole: "settings" starts with "se" but
        // is returned unchanged.
        if (name.size() > p.size() && name.startsWith(p) && name[p.size()].isUpper())
            return name.mid(p.size());
    }
    return name;
}

// Marks a tooltip as copied from a caption, so a later run may overwrite it.
const char* const GivenProperty = "t3captionTooltip";

}  // namespace

void TformIncl::GiveCaptionTooltips() {
    tooltipsGiven_ = true;
    std::vector<std::pair<QString, QLabel*>> captions;  // stem -> label
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name.startsWith(QLatin1String("lb")) && name.size() > 2) {
            const QString stem = Stem(name.mid(2));
            // Shorter stems are left out, as a prefix of one or two letters would match unrelated
            // fields.
            if (stem.size() >= 3)
                captions.emplace_back(stem, label);
        }
    }
    auto captionOf = [&](QWidget* field) -> QLabel* {
        // A buddy link wins over any match by name.
        for (QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == field)
                return label;
        const QString stem = Stem(field->objectName());
        QLabel* best = nullptr;
        qsizetype bestLength = 0;
        for (const auto& [captionStem, label] : captions)
            if (stem.startsWith(captionStem) && captionStem.size() > bestLength) {
                best = label;
                bestLength = captionStem.size();
            }
        return best;
    };
    for (QObject* o : OwnedControls(this)) {
        auto* field = qobject_cast<QWidget*>(o);
        // A button counts as a field only when it shows no text of its own.
        const bool isField = qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o) ||
                             qobject_cast<QSpinBox*>(o) ||
                             (qobject_cast<QAbstractButton*>(o) &&
                              static_cast<QAbstractButton*>(o)->text().isEmpty());
        if (!field || !isField)
            continue;
        // A tooltip of the form's own stays; one given here follows its caption.
        if (!field->toolTip().isEmpty() && !field->property(GivenProperty).toBool())
            continue;
        QLabel* caption = captionOf(field);
        if (!caption)
            continue;
        QString text = caption->text();
        text.remove(QLatin1Char('&'));
        field->setToolTip(text.trimmed());
        field->setProperty(GivenProperty, true);
    }
}

void TformIncl::ClearValues() {
    for (QObject* c : OwnedControls(this))
        ClearControlValue(c);
}

void TformIncl::ClearMarks() {
    for (QObject* c : OwnedControls(this))
        ClearControlMarks(c);
}

void TformIncl::LoadFromIni(const TIniFile& ini) {
    // Section and keys are object names, so renaming a page or control cuts it off from values in
    // existing files.
    const QString section = Section();
    for (QObject* c : OwnedControls(this))
        LoadControl(c, ini, section);
}

void TformIncl::SaveToIni(TIniFile& ini) {
    const QString section = Section();
    for (QObject* c : OwnedControls(this))
        SaveControl(c, ini, section);
}

void TformIncl::LoadDefaults() {
    for (QObject* c : OwnedControls(this))
        LoadControlDefault(c);
}

std::vector<TValueProblem> TformIncl::CheckIni(const TIniFile& ini) {
    std::vector<TValueProblem> out;
    const QString section = Section();
    for (QObject* c : OwnedControls(this))
        if (auto p = CheckIniValue(c, ini, section))
            out.push_back(*p);
    return out;
}

std::vector<TValueProblem> TformIncl::SendProblems() {
    std::vector<TValueProblem> out;
    for (QObject* c : OwnedControls(this)) {
        // An empty reason means the control has nothing that stops a write.
        const QString reason = SendProblem(c, this);
        if (reason.isEmpty())
            continue;
        const TControlState state = CopyControlState(c);
        out.push_back({Section(), c->objectName(), QString::fromStdString(state.Text), reason});
    }
    return out;
}

QString TformIncl::RuleNote(const QString&, const QString&, const QString&, const QString&) const {
    return {};
}

QString TformIncl::CleanCaption(const QString& text) {
    QString out = text;
    // A doubled ampersand is a literal one. It is parked as \x01 while the single mnemonic marks
    // are removed: "A && &B:" ends as "A & B".
    out.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    out.remove(QLatin1Char('&'));
    out.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    out = out.simplified();
    if (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

QString TformIncl::InGroup(const QWidget* control, const QString& own) {
    // The nearest group box decides. If its title is blank, the search ends there and outer groups
    // aren't tried.
    for (const QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            const QString title = CleanCaption(group->title());
            return title.isEmpty() ? own : title + QStringLiteral(": ") + own;
        }
    return own;
}

QString TformIncl::SettingCaption(const QString&, const QString& key) const {
    const auto* control = findChild<QWidget*>(key);
    if (!control)
        return key;
    // A label's caption is returned without the group title; only a button's own text gets it. A
    // buddy label with a blank caption is passed over, and the key is the last resort.
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == control && !CleanCaption(label->text()).isEmpty())
            return CleanCaption(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        if (!CleanCaption(button->text()).isEmpty())
            return InGroup(control, CleanCaption(button->text()));
    return key;
}

void TformIncl::SetupForUnit(const TController&) {}

void TformIncl::LabelTextRule(QLabel* label, const QString& text) {
    // The whole text has to match exactly; any other text leaves the label's colour as it is.
    if (text == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
        ApplyControlColor(label, QStringLiteral("clGreen"));
    else if (text == QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"))
        ApplyControlColor(label, QStringLiteral("clRed"));
}
