#include "pages/PageBase.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>

#include "pages/ControlKinds.h"
#include "pages/IniFile.h"
#include "pages/SessionTexts.h"

TformIncl::TformIncl(QWidget* parent) : QWidget(parent) {
    setProperty("kind", QStringLiteral("form"));
}

void TformIncl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        t3text::RetranslateShown(this);
    }
    QWidget::changeEvent(event);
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
    out.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    out.remove(QLatin1Char('&'));
    out.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    out = out.simplified();
    if (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

QString TformIncl::InGroup(const QWidget* control, const QString& own) {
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
    if (text == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
        ApplyControlColor(label, QStringLiteral("clGreen"));
    else if (text == QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"))
        ApplyControlColor(label, QStringLiteral("clRed"));
}
