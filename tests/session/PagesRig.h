// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A cable link to the in-process stand-in with a controller whose page
// operations the test runs on its own thread, as the worker would. The
// connection sequence is left out (its RTS pulse alone takes 6 s): the rig
// opens the cable session and sets the firmware build itself.
//
// What the window would get is kept as one ordered list of texts: the
// output elements and, interleaved at the point they happen, the window
// calls (the bridge applies everything queued before it notes its call, as
// the window does).

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/PageRules.h"
#include "session/PageSnapshot.h"
#include "sim/Simulator.h"
#include "tests/support/SessionRig.h"

using Texts = std::vector<std::string>;

// One output element as text:
//   "set F.C=V"  control value      "mark F.C=clBlue"   colour mark
//   "comp F.C=V" component state    "row F.C CAPTION|A|B|..." list row
//   "clear F.C"  list emptied       "cell F.C[col,row]=V" grid cell
//   "msg TEXT"   message box        "status N=TEXT"      status bar panel
//   "log TEXT"   memo line without its time stamp
inline std::string ElementText(const TOutElement& e) {
    auto name = [](const TOutTarget& t) { return t.Form + "." + t.Control; };
    switch (e.Kind) {
        case okMemo: {
            const std::string& v = static_cast<const TMemoOut&>(e).Value;
            return "log " + (v.size() > 20 ? v.substr(20) : v);
        }
        case okControl: {
            const auto& c = static_cast<const TControlOut&>(e);
            return "set " + name(c.Target) + "=" + c.Value;
        }
        case okColor: {
            const auto& c = static_cast<const TControlOut&>(e);
            return "mark " + name(c.Target) + "=" + c.Value;
        }
        case okComp: {
            const auto& c = static_cast<const TCompOut&>(e);
            return "comp " + name(c.Target) + "=" + c.Value;
        }
        case okFullList: {
            const auto& r = static_cast<const TFullListOut&>(e);
            std::string s = "row " + name(r.Target) + " " + r.Value;
            for (const auto& item : r.SubItems)
                s += "|" + item;
            return s;
        }
        case okClearList:
            return "clear " + name(static_cast<const TClearListOut&>(e).Target);
        case okMsg:
            return "msg " + static_cast<const TMsgOut&>(e).Value;
        case okStatus: {
            const auto& s = static_cast<const TStatusOut&>(e);
            return "status " + std::to_string(s.Panel) + "=" + s.Value;
        }
        case okStringGrid: {
            const auto& g = static_cast<const TOutStringGrid&>(e);
            return "cell " + name(g.Target) + "[" + std::to_string(g.Column) + "," +
                   std::to_string(g.Row) + "]=" + g.Value;
        }
        default:
            return "kind " + std::to_string(e.Kind);
    }
}

// The window side of the rig. It keeps a model of the page controls: the
// values the test posted with Use(), changed by every element applied since,
// with the page rules the sequences depend on run as the pages run them
// (the GPRS switch rebuilding the alarm channel lists, unticking the
// engineering phones selecting "Выключена"). RefreshValues hands the model
// to the sequence, as the window copies its controls.
class TPageBridge : public THeadlessWindow {
  public:
    explicit TPageBridge(TOutArray& queue, Texts& shown) : queue_(queue), shown_(shown) {}

    void Drain() {
        while (auto e = queue_.Take()) {
            shown_.push_back(ElementText(*e));
            Apply(*e);
        }
    }

    void SetupPages(const TController&) override { Call("SetupPages"); }
    void ShowUnitMode(int, const std::string&) override { Call("ShowUnitMode"); }
    void RunModeRule() override { Call("RunModeRule"); }
    void RunPhonesRule() override { Call("RunPhonesRule"); }
    void ShowWarning(const std::string& text, const std::string& caption) override {
        Call("ShowWarning " + caption + ": " + text);
    }
    void RefreshValues(TPageSnapshot& values) override {
        Drain();
        refreshes_++;
        values = model;
    }
    int Refreshes() const { return refreshes_; }

    TPageSnapshot model;
    std::array<bool, 5> offeredKinds{true, true, true, true, true};

  private:
    void Call(const std::string& what) {
        Drain();
        shown_.push_back("call " + what);
    }

    static bool BoolText(const std::string& v) { return v == "-1" || v == "true" || v == "1"; }

    void Apply(const TOutElement& e) {
        if (e.Kind != okControl)
            return;
        const auto& c = static_cast<const TControlOut&>(e);
        const std::string& f = c.Target.Form;
        const std::string& n = c.Target.Control;
        if (n.empty())
            return;
        TControlState& st = model.Edit(f, n);
        if (!st.Items.empty() || n == "cb1" || n == "cb2" || n == "cbMRst" || n == "cbTimeBtn" ||
            n == "cbActivetime") {
            st.ItemIndex = std::stoi(c.Value);
            return;
        }
        const bool toggle = n.rfind("cb", 0) == 0 || n.rfind("rb", 0) == 0 ||
                            n.rfind("RadioButton", 0) == 0 || n.rfind("num1rb", 0) == 0;
        if (!toggle) {
            st.Text = c.Value;
            return;
        }
        const bool was = st.Checked;
        st.Checked = BoolText(c.Value);
        if (f == "formPhones" && n.rfind("rbDisp", 0) == 0 && st.Checked)
            CheckOnly(n);
        if (f == "formGPRS" && n == "cbGPRS" && st.Checked != was)
            RunChannelRule(st.Checked);
        if (f == "formPhones" && n == "cbPhones" && st.Checked != was) {
            const TDispatcherGroup g =
                PhonesEnablingRule(st.Checked, model.Checked(f, "rbDispOnTime"));
            if (g.ForceOff)
                CheckOnly("rbDispOff");
        }
    }

    void CheckOnly(const std::string& radio) {
        for (const char* r : {"rbDispOff", "rbDispOn", "rbDispOnTime"})
            model.Edit("formPhones", r).Checked = radio == r;
    }

    void RunChannelRule(bool gprsOn) {
        auto caption = [&](const char* box) {
            const auto& st = model.State("formEvents", box);
            if (st.ItemIndex < 0 || st.ItemIndex >= static_cast<int>(st.Items.size()))
                return std::string();
            return st.Items[static_cast<std::size_t>(st.ItemIndex)];
        };
        const TChannelLists lists =
            ChannelRule(offeredKinds, gprsOn, caption("cb1"), model.ItemIndex("formEvents", "cb1"),
                        caption("cb2"), model.ItemIndex("formEvents", "cb2"),
                        model.Checked("formEvents", "cbSendSMS"));
        TControlState& cb1 = model.Edit("formEvents", "cb1");
        cb1.Items = lists.Captions;
        cb1.ItemIndex = lists.Item1;
        TControlState& cb2 = model.Edit("formEvents", "cb2");
        cb2.Items = lists.Captions;
        cb2.ItemIndex = lists.Item2;
        model.Edit("formEvents", "cbSendSMS").Checked = lists.SendSms;
    }

    TOutArray& queue_;
    Texts& shown_;
    int refreshes_ = 0;
};

struct TRigSetup {
    t3sim::Options sim;
    int build = 82;
};

inline TRigSetup Build(int build) {
    TRigSetup s;
    s.build = build;
    s.sim.build = build;
    s.sim.latencyMs = 2;
    return s;
}

class TPageRig : public TSessionRig {
  public:
    explicit TPageRig(TRigSetup setup) : TSessionRig(setup.sim), bridge(queue, shown_) {
        OpenCable(bridge, setup.build);
        Take();
    }

    ~TPageRig() { Close(); }

    // The page values the next operation reads, as the window would post them.
    void Use(const TPageSnapshot& values) {
        bridge.model = values;
        controller->SetSnapshot(values);
        controller->AdoptSnapshot();
    }

    // Runs op on this thread; what it sent and what it showed since the last call.
    template <class Op>
    void Run(Op op) {
        op(*controller);
        bridge.Drain();
    }

    // Lines the stand-in received since the last Take, and what was shown.
    Texts Lines() {
        const Texts all = sim.Lines();
        Texts out(all.begin() + static_cast<long>(linesSeen_), all.end());
        linesSeen_ = all.size();
        return out;
    }
    // Without the log memo's lines unless asked for.
    Texts Shown(bool withLog = false) {
        bridge.Drain();
        Texts out;
        for (auto& s : shown_)
            if (withLog || s.rfind("log ", 0) != 0)
                out.push_back(std::move(s));
        shown_.clear();
        return out;
    }
    void Take() {
        Lines();
        Shown();
    }

    // Shown entries that begin with prefix, in order.
    static Texts Only(const Texts& shown, const std::string& prefix) {
        Texts out;
        for (const auto& s : shown)
            if (s.rfind(prefix, 0) == 0)
                out.push_back(s);
        return out;
    }
    static bool Has(const Texts& texts, const std::string& entry) {
        for (const auto& t : texts)
            if (t == entry)
                return true;
        return false;
    }
    static long IndexOf(const Texts& texts, const std::string& entry) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i] == entry)
                return static_cast<long>(i);
        return -1;
    }

  private:
    Texts shown_;

  public:
    TPageBridge bridge;

  private:
    std::size_t linesSeen_ = 0;
};

// Snapshot builders.
inline TControlState TextState(const std::string& text) {
    TControlState s;
    s.Text = text;
    return s;
}
inline TControlState CheckState(bool checked) {
    TControlState s;
    s.Checked = checked;
    return s;
}
inline TControlState DownState(bool down) {
    TControlState s;
    s.Down = down;
    return s;
}
inline TControlState ItemState(int index, std::vector<std::string> items = {}) {
    TControlState s;
    s.ItemIndex = index;
    s.Items = std::move(items);
    return s;
}
inline TControlState HiddenState() {
    TControlState s;
    s.Visible = false;
    return s;
}
