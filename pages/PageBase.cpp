#include "pages/PageBase.h"

#include "pages/ControlKinds.h"
#include "pages/IniFile.h"

TformIncl::TformIncl(QWidget* parent) : QWidget(parent) {
    setProperty("kind", QStringLiteral("form"));
}

void TformIncl::ClearValues() {
    for (QObject* c : OwnedControls(this)) ClearControlValue(c);
}

void TformIncl::ClearMarks() {
    for (QObject* c : OwnedControls(this)) ClearControlMarks(c);
}

void TformIncl::LoadFromIni(const TIniFile& ini) {
    const QString section = Section();
    for (QObject* c : OwnedControls(this)) LoadControl(c, ini, section);
}

void TformIncl::SaveToIni(TIniFile& ini) {
    const QString section = Section();
    for (QObject* c : OwnedControls(this)) SaveControl(c, ini, section);
}

void TformIncl::LoadDefaults() {
    for (QObject* c : OwnedControls(this)) LoadControlDefault(c);
}

void TformIncl::SetupForUnit(const TController&) {}
