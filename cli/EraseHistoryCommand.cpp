// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// erase-history --yes: the history page's "Стереть".
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"

int RunEraseHistoryCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (!parsed.positionals.empty())
        throw TUsageError("erase-history takes no arguments but --yes");
    // The window asks three times; here the one --yes stands for all of them.
    if (!parsed.Has("yes"))
        throw TUsageError("erase-history erases the unit's whole history for good; give --yes");

    TPageSession session(ctx);
    int code = session.Connect();
    if (code != ExitOk)
        return code;
    bool erased = false;
    code = session.Run({}, [&](TController& c) { erased = c.EraseHistory(); });
    if (code == ExitOk)
        ctx.report["erased"] = erased;
    if (code == ExitOk && !erased) {
        session.Error("erase: the unit did not confirm");
        code = ExitNoMatch;
    }
    return session.Disconnect(code);
}
