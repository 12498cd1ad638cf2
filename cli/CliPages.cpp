// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliPages.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "session/Targets.h"
#include "ui/AppPaths.h"

namespace {

// Qt's own notes (fonts, the offscreen platform) are no business of a
// command-line user; real trouble still shows.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug, info and warning messages are dropped here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "t3cli: Qt: %s\n", text.toLocal8Bit().constData());
}

}  // namespace

std::unique_ptr<QApplication> CliQtApplication() {
    if (QCoreApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast this function; hence static.
    static int argc = 1;
    static char name[] = "t3cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

TCliPages::TCliPages() {
    // Comes first: widgets cannot be created without an application, and applicationDirPath below
    // needs one. app_ stays null when the process already has an application, which is then not
    // ours to destroy.
    app_ = CliQtApplication();
    // The page defaults an installed program has: what the window takes.
    const TAppPaths paths = TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath());
    // host_ was constructed with the default object that this assignment destroys, so
    // UseDeployment must follow before a page is given the host.
    deployment_ =
        std::make_unique<TDeploymentDefaults>(paths.InstalledDefaults(), paths.UserDefaults());
    host_.UseDeployment(*deployment_);
    owner_ = std::make_unique<QWidget>();
    pages_ = CreatePages(owner_.get());
    for (TformIncl* page : pages_) {
        // Each page gets its host before it is registered. The applier knows a page by its object
        // name.
        page->SetHost(&host_);
        applier_.RegisterForm(page->objectName(), page);
    }
}

TCliPages::~TCliPages() {
    owner_.reset();  // the pages go with it, before the application
    app_.reset();
}

TformIncl* TCliPages::Page(const std::string& name) const {
    return FindPage(pages_, QString::fromStdString(name));
}

// The result follows the order of `names`. A name without a page is skipped, so the result can be
// shorter than the request and does not match it index by index.
std::vector<TformIncl*> TCliPages::Pages(const std::vector<std::string>& names) const {
    std::vector<TformIncl*> out;
    for (const auto& name : names)
        if (TformIncl* page = Page(name))
            out.push_back(page);
    return out;
}

// With six panels, 0 to 5 are stored; -1 or 6 returns false and changes nothing.
bool TCliPages::TOutput::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= static_cast<int>(panels.size()))
        return false;
    panels[static_cast<std::size_t>(panel)] = text;
    return true;
}

void TCliPages::Apply(const TOutElement& element) {
    applier_.Apply(element);
}

void TCliPages::SetupPages(const TController& controller) {
    SetupPagesForUnit(pages_, controller);
}

void TCliPages::ShowUnitMode(int mode, const std::string& sleepCode) {
    ShowUnitModeOnPages(pages_, mode, sleepCode);
}

void TCliPages::RunModeRule() {
    RunPageStep(pages_, t3target::PageEvents, "ModeRule()");
}

void TCliPages::RunPhonesRule() {
    RunPageStep(pages_, t3target::PagePhones, "EnablingRule()");
}

// Replaces the caller's whole snapshot with the pages' present values.
void TCliPages::RefreshValues(TPageSnapshot& values) {
    values = CopyPages(pages_);
}
