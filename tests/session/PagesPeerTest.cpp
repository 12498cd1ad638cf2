// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the stand-in never gives, from a scripted unit on a pty: a
// dispatcher time that is no number, and a flag that is neither on nor off.
#include <gtest/gtest.h>

#include "PagesRig.h"
#include "session/SessionLink.h"
#include "tests/device/UnitPeer.h"

namespace {

// The link talks to a peer whose replies come from the function given, so a test can choose any
// answer. Each command line is passed to it, and the text it returns goes back as it is.
struct TPeerRig {
    explicit TPeerRig(std::function<std::string(const std::string&)> answer)
        : bridge(queue, shown) {
        peer.Start([answer](const std::string& line, bool, int) { return answer(line); });
        TLinkSettings settings;
        settings.device = peer.Path();
        settings.waitRegistration = false;
        settings.unlogged = true;
        link = std::make_unique<TSessionLink>(queue, bridge, settings);
        controller = &link->Controller();
        controller->ShellVersion = 600;
        controller->BuildNumber = 82;
    }
    ~TPeerRig() {
        // The link must go before the peer stops. Left to the member's own destructor, it would be
        // taken down after this body, with the peer already stopped.
        link.reset();
        peer.Stop();
    }
    // Unlike the page rig's method of this name, this one does not empty the list or leave out log
    // lines: each call returns everything since the start.
    Texts Shown() {
        bridge.Drain();
        return shown;
    }

    UnitPeer peer;
    Texts shown;
    TOutArray queue;
    TPageBridge bridge;
    std::unique_ptr<TSessionLink> link;
    TController* controller = nullptr;
};

// "name>value" for the reads, plain "OK" for anything else.
std::string Answer(const std::string& line, const std::string& name, const std::string& value) {
    // An exact match means the bare query. The same name followed by digits is not matched and
    // falls through to the general reply.
    if (line == "+" + name)
        return name + ">" + value + "\r\nOK\r\n";
    // Cuts the name out between the leading sign and the first digit: for +enaing1 the digit is at
    // 7, and 6 characters from position 1 give enaing. The value sent back is empty, except for
    // that name.
    const auto digit = line.find_first_of("0123456789");
    const std::string query =
        line.substr(1, digit == std::string::npos ? std::string::npos : digit - 1);
    return query + ">" + (query == "enaing" ? "00" : "") + "\r\nOK\r\n";
}

}  // namespace

TEST(PagesPeer, ADispatcherTimeThatIsNoNumberEndsThePageAfterItsRule) {
    TPeerRig rig([](const std::string& line) { return Answer(line, "disp", "1X"); });
    EXPECT_THROW(rig.controller->ReadPhonesPage(), EConvertError);
    const Texts shown = rig.Shown();
    ASSERT_FALSE(shown.empty());
    // The rule has already run when the conversion fails, and no radio button has been set by
    // then.
    EXPECT_EQ(shown.back(), "call RunPhonesRule");
    EXPECT_EQ(TPageRig::Only(shown, "set formPhones.rb"), Texts{});
    EXPECT_EQ(rig.peer.Received().back(), "+disp");
}

TEST(PagesPeer, AFlagAnswerThatIsNeitherOnNorOffTurnsItsLabelRed) {
    TPeerRig rig([](const std::string& line) { return Answer(line, "turn", "0"); });
    TPageSnapshot v;
    v.Edit("formCommon", "lbPI").Visible = false;
    // Values take two steps to reach the controller: they are posted, then adopted, and that must
    // happen before the page is read.
    rig.controller->SetSnapshot(v);
    rig.controller->AdoptSnapshot();
    rig.controller->ReadCommonPage();
    const Texts shown = rig.Shown();
    EXPECT_TRUE(TPageRig::Has(shown, "mark formCommon.lbSgl=clRed"));
    // The check box gets no value at all, so it keeps its old state while the label carries the
    // mark.
    EXPECT_TRUE(TPageRig::Only(shown, "set formCommon.cbSgl").empty());
    EXPECT_TRUE(TPageRig::Has(shown, "mark formCommon.lbFixTrid=clRed"));  // an empty answer
}
