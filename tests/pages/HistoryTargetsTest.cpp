// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every control the history sequences read from the snapshot or post to
// exists on the history page, or on its download dialog, with a kind that
// takes what is posted: the sequences run against the stand-in, every
// target recorded, each resolved on the real page.
#include <gtest/gtest.h>

#include <set>

#include "pages/ControlKinds.h"
#include "pages/FormHistory.h"
#include "pages/HistoryDownloadDialog.h"
#include "tests/session/PagesRig.h"
#include "tests/support/PageTestHost.h"

namespace {

// "F.C" of an element text of the rig ("set F.C=V", "row F.C ...", ...).
std::pair<std::string, std::string> TargetOf(const std::string& shown) {
    const auto space = shown.find(' ');
    std::string rest = shown.substr(space + 1);
    const auto end = rest.find_first_of("= ");
    const std::string target = rest.substr(0, end);
    const auto dot = target.find('.');
    return {target.substr(0, dot), target.substr(dot + 1)};
}

}  // namespace

TEST(HistoryTargets, EveryControlTheHistorySequencesUseIsOnThePageWithAFittingKind) {
    TPageSetFixture fixture;
    TTestHost& host = fixture.host;
    auto* page = fixture.Get<TformHistory>("formHistory");
    TRigSetup setup = Build(82);
    setup.sim.history = 40;
    TPageRig rig(setup);
    TPageSnapshot none;
    TPageSnapshot pointer;
    pointer.Set("formHistory", "etNspoint", TextState("0010"));
    pointer.Set("formHistory", "etRPoint", TextState("0020"));
    auto download = std::make_shared<THistoryDownload>(THistoryDownload::WholeRing(50));
    std::set<std::string> reads;
    Texts shown;
    // Every history sequence, with the snapshot empty (what they read shows
    // as missing) and with the pointer fields filled.
    for (const TPageSnapshot* values : {&none, &pointer}) {
        rig.Use(*values);
        rig.Run([&](TController& c) {
            c.ReadHistoryPage();
            c.RunOperation(cmdHistoryPrev);
            c.RunOperation(cmdHistoryNext);
            c.RunOperation(cmdHistoryPointer);
            c.SetHistoryDownload(download);
            c.RunOperation(cmdHistoryDownload);
            c.RunOperation(cmdEraseHistory);
        });
        for (const auto& key : rig.controller->Values().Missing())
            reads.insert(key);
        for (auto& s : rig.Shown())
            shown.push_back(std::move(s));
    }
    EXPECT_EQ(reads, (std::set<std::string>{"formHistory.cbFormat", "formHistory.etNspoint",
                                            "formHistory.etRPoint"}));

    // The page and its download dialog, as the window has them.
    host.running = true;
    host.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] = [](QDialog&) { return 0; };
    page->DownloadAll();
    TdlgHistoryDownload* dialog = page->DownloadDialog();
    ASSERT_NE(dialog, nullptr);
    auto resolve = [&](const std::string& form, const std::string& control) -> QObject* {
        QObject* root = form == "formHistory"          ? static_cast<QObject*>(page)
                        : form == "dlgHistoryDownload" ? static_cast<QObject*>(dialog)
                                                       : nullptr;
        if (!root || control.empty())
            return root;
        return root->findChild<QObject*>(QString::fromStdString(control));
    };

    // What the sequences read: check box and edits.
    EXPECT_EQ(KindOf(resolve("formHistory", "cbFormat")), TControlKind::CheckBox);
    EXPECT_EQ(KindOf(resolve("formHistory", "etNspoint")), TControlKind::Edit);
    EXPECT_EQ(KindOf(resolve("formHistory", "etRPoint")), TControlKind::Edit);

    // What they post: the page's and the dialog's every target takes it.
    std::set<std::string> targets;
    dialog->show();
    for (const std::string& s : shown) {
        const auto [form, control] = TargetOf(s);
        if (form != "formHistory" && form != "dlgHistoryDownload")
            continue;
        targets.insert(form + "." + control);
        QObject* o = resolve(form, control);
        ASSERT_NE(o, nullptr) << s;
        const std::string verb = s.substr(0, s.find(' '));
        if (verb == "row" || verb == "clear") {
            EXPECT_EQ(KindOf(o), TControlKind::ListView) << s;
        } else {
            ASSERT_EQ(verb, "set") << s;
            EXPECT_TRUE(ApplyControlText(o, QString::fromStdString(s.substr(s.find('=') + 1))))
                << s;
        }
    }
    EXPECT_EQ(targets, (std::set<std::string>{
                           "formHistory.lv1", "formHistory.etNspoint", "dlgHistoryDownload.",
                           "dlgHistoryDownload.ProgressBar1", "dlgHistoryDownload.lbProgress"}));
    EXPECT_FALSE(dialog->isVisible()) << "the dialog took its \"Close\"";
}
