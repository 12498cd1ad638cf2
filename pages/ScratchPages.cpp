#include "pages/ScratchPages.h"

#include <QWidget>

#include "pages/Dialogs.h"
#include "pages/PageBase.h"
#include "pages/PageHost.h"
#include "pages/PageSet.h"

// No session, no command posted; a box a page would show answers Cancel.
class TScratchPages::THost : public TPageHost, public TDialogs {
  public:
    THost(const std::vector<TformIncl*>& pages, const TDeploymentDefaults& deployment)
        : pages_(pages), deployment_(deployment) {}

    bool SessionRunning() const override { return false; }
    void PostCommand(std::uint8_t) override {}
    TformIncl* Page(const QString& name) const override { return FindPage(pages_, name); }
    TDialogs& Dialogs() override { return *this; }
    const TDeploymentDefaults& Deployment() const override { return deployment_; }

    void Message(QWidget*, const QString&, const QString&) override {}
    void Warning(QWidget*, const QString&, const QString&) override {}
    void Error(QWidget*, const QString&, const QString&) override {}
    TButton Question(QWidget*, const QString&, const QString&, int buttons) override {
        return (buttons & Cancel) ? Cancel : No;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&,
                         QString*) override {
        return {};
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&,
                         QString*) override {
        return {};
    }
    int Exec(QDialog&) override { return 0; }

  private:
    const std::vector<TformIncl*>& pages_;
    const TDeploymentDefaults& deployment_;
};

TScratchPages::TScratchPages(const TDeploymentDefaults& deployment)
    : owner_(std::make_unique<QWidget>()) {
    pages_ = CreatePages(owner_.get());
    host_ = std::make_unique<THost>(pages_, deployment);
    for (TformIncl* page : pages_)
        page->SetHost(host_.get());
}

TScratchPages::~TScratchPages() {
    owner_.reset();  // the pages, before the host they point at
}
