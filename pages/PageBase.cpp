#include "pages/PageBase.h"

#include <QEvent>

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

void TformIncl::SetupForUnit(const TController&) {}
