// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// sleep-mode 00|0F|FF|F0: the events page's sleep-mode buttons.
#include <cctype>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "device/DevConstants.h"

// Sets the unit's sleep mode from one code word. The word is checked before the port is opened, so
// a typing slip costs no connection. Once connected, every way out goes through Disconnect.
int RunSleepModeCommand(TCliContext& ctx, const TParsedArgs& args) {
    if (args.positionals.size() != 1)
        throw TUsageError("sleep-mode takes one code: 00, 0F, FF or F0");
    std::string code = args.positionals[0];
    // Lower case is taken too: "0f" becomes "0F". The cast to unsigned char is needed because
    // toupper is undefined for negative values.
    for (char& ch : code)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    int button = -1;
    for (std::size_t i = 0; i < DevConst::SleepCodes.size(); ++i)
        if (code == DevConst::SleepCodes[i])
            button = static_cast<int>(i);
    if (button < 0)
        throw TUsageError("sleep-mode takes 00, 0F, FF or F0, not '" + args.positionals[0] + "'");

    ctx.report["code"] = code;
    TPageSession session(ctx);
    int exit = session.Connect();
    if (exit != ExitOk)
        return exit;
    // Build 57 itself is refused; 58 is the first to pass.
    if (!session.Controller().NewerThan(57)) {
        session.Error("the unit's firmware (build 57 or older) has no sleep modes");
        return session.Disconnect(ExitNoMatch);
    }
    bool written = false;
    exit = session.Run({}, [&](TController& c) {
        // The index becomes four flags with exactly one set, so the order of SleepCodes must match
        // these arguments.
        written = c.Device().WriteSleepMode(button == 0, button == 1, button == 2, button == 3);
    });
    if (exit == ExitOk)
        ctx.report["written"] = written;
    if (exit == ExitOk && !written) {
        session.Error("dontsleep: the unit did not take the mode");
        exit = ExitNoMatch;
    }
    return session.Disconnect(exit);
}
