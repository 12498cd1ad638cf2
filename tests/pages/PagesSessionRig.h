// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real pages against the in-process stand-in on a cable pty. The
// controller's page sequences run on the test's thread, as the worker would
// run them; its window bridge applies what they post to the real widgets
// through the table of control kinds (as the window's applier does), notes
// every target, and copies the real pages when a sequence reads them. The
// connection sequence is left out: the rig opens the cable session and sets
// the firmware build itself.

#include <QMetaMethod>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pages/ControlKinds.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "sim/Simulator.h"
#include "tests/support/PageTestHost.h"
#include "tests/support/SessionRig.h"

// The controls of the pages for the worker, as the window copies them.
inline TPageSnapshot CopyPages(const std::vector<TformIncl*>& pages) {
    TPageSnapshot snapshot;
    for (TformIncl* page : pages) {
        const std::string form = page->objectName().toStdString();
        for (QObject* control : OwnedControls(page))
            snapshot.Set(form, control->objectName().toStdString(), CopyControlState(control));
    }
    return snapshot;
}

// One control value or colour mark a sequence posted.
struct TPosted {
    std::string Form;
    std::string Control;
    bool Mark = false;  // a colour mark rather than a value
    std::string Value;
    QObject* Target = nullptr;  // what it resolved to on the pages, if anything
    bool Applied = false;
};

class TRealPagesBridge : public THeadlessWindow {
  public:
    TRealPagesBridge(TOutArray& queue, std::vector<TformIncl*> pages)
        : queue_(queue), pages_(std::move(pages)) {}

    // Applies everything queued, in order.
    void Drain() {
        while (auto e = queue_.Take()) {
            if (e->Kind != okControl && e->Kind != okColor)
                continue;
            const auto& c = static_cast<const TControlOut&>(*e);
            TPosted p{c.Target.Form, c.Target.Control, e->Kind == okColor, c.Value};
            if (TformIncl* page = Page(c.Target.Form))
                p.Target =
                    c.Target.Control.empty()
                        ? page
                        : page->findChild<QObject*>(QString::fromStdString(c.Target.Control));
            if (p.Target) {
                const QString value = QString::fromStdString(c.Value);
                p.Applied =
                    p.Mark ? ApplyControlColor(p.Target, value) : ApplyControlText(p.Target, value);
            }
            posted.push_back(std::move(p));
        }
    }

    void SetupPages(const TController& controller) override {
        Drain();
        for (TformIncl* page : pages_)
            page->SetupForUnit(controller);
    }
    void ShowUnitMode(int mode, const std::string& sleepCode) override {
        Drain();
        if (TformIncl* page = Page(t3target::PageEvents))
            QMetaObject::invokeMethod(page, "ShowUnitMode", Qt::DirectConnection, Q_ARG(int, mode),
                                      Q_ARG(QString, QString::fromStdString(sleepCode)));
    }
    void RunModeRule() override { RunStep(t3target::PageEvents, "ModeRule()"); }
    void RunPhonesRule() override { RunStep(t3target::PagePhones, "EnablingRule()"); }
    void ShowWarning(const std::string& text, const std::string&) override {
        Drain();
        calls.push_back("warning " + text);
    }
    // The pages as they are now, or, while a test asks for it, a snapshot of
    // its own (to learn which controls a sequence reads).
    void RefreshValues(TPageSnapshot& values) override {
        Drain();
        values = fixedValues ? *fixedValues : CopyPages(pages_);
    }

    TformIncl* Page(const std::string& name) const {
        for (TformIncl* p : pages_)
            if (p->objectName().toStdString() == name)
                return p;
        return nullptr;
    }

    std::vector<TPosted> posted;
    std::vector<std::string> calls;  // the page steps run, in order
    const TPageSnapshot* fixedValues = nullptr;

  private:
    void RunStep(const char* page, const char* signature) {
        Drain();
        calls.push_back(signature);
        TformIncl* p = Page(page);
        if (!p)
            return;
        const int index = p->metaObject()->indexOfMethod(signature);
        if (index >= 0)
            p->metaObject()->method(index).invoke(p, Qt::DirectConnection);
    }

    TOutArray& queue_;
    std::vector<TformIncl*> pages_;
};

class TPagesSession : public TSessionRig {
  public:
    TPagesSession(const std::vector<TformIncl*>& pages, t3sim::Options options)
        : TSessionRig(WithShortLatency(options)), bridge(queue, pages), pages_(pages) {
        OpenCable(bridge, options.build);
        bridge.Drain();
    }
    ~TPagesSession() { Close(); }

    // As the window runs a command: copy the pages, then the operation.
    template <class Op>
    void Run(Op op) {
        Run(op, CopyPages(pages_));
    }
    template <class Op>
    void Run(Op op, const TPageSnapshot& values) {
        controller->SetSnapshot(values);
        controller->AdoptSnapshot();
        op(*controller);
        bridge.Drain();
    }
    void Post(std::uint8_t code) {
        Run([code](TController& c) { c.RunOperation(code); });
    }

    TRealPagesBridge bridge;

  private:
    static t3sim::Options WithShortLatency(t3sim::Options o) {
        o.latencyMs = 2;
        return o;
    }
    std::vector<TformIncl*> pages_;
};

// A window whose posted commands run in the session at once (the worker
// would pick them up during the page's wait).
class TSessionHost : public TTestHost {
  public:
    void PostCommand(std::uint8_t code) override {
        TTestHost::PostCommand(code);
        if (session)
            session->Post(code);
    }
    TPagesSession* session = nullptr;
};
