// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// flags [--reset]: the event flags as the flags page shows them; then,
// with --reset, the flags cleared in the unit.
#include <map>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "session/Targets.h"

int RunFlagsCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (!parsed.positionals.empty())
        throw TUsageError("flags takes no arguments but --reset");

    TPageSession session(ctx);
    int code = session.Connect();
    if (code != ExitOk)
        return code;
    bool read = false;
    bool reset = false;
    const bool wantReset = parsed.Has("reset");
    code = session.Run({}, [&](TController& c) {
        read = c.ReadFlagsPage();
        if (wantReset)
            reset = c.Device().ResetFlags();
    });
    if (code == ExitOk && read) {
        // Indicators start white on the page; a raised flag colours its own.
        std::vector<const char*> shapes = {"shs1", "shv1", "shs2", "shv2"};
        if (session.Controller().NewerThan(26))
            shapes.push_back("sh");
        // The report names each flag and says whether it is raised.
        static const std::map<std::string, const char*> names = {{"shs1", "input1_triggered"},
                                                                 {"shv1", "input1_restored"},
                                                                 {"shs2", "input2_triggered"},
                                                                 {"shv2", "input2_restored"},
                                                                 {"sh", "battery_low"}};
        nlohmann::ordered_json flags = nlohmann::ordered_json::object();
        for (const char* shape : shapes) {
            std::string colour = "clWhite";
            session.Output().Value(t3target::PageFlags, shape, colour);
            flags[names.at(shape)] = colour != "clWhite";
            if (!ctx.json)
                ctx.out << t3target::PageFlags << '.' << shape << '=' << colour << '\n';
        }
        ctx.report["flags"] = flags;
        ctx.out << std::flush;
    }
    if (code == ExitOk && wantReset)
        ctx.report["reset"] = reset;
    if (code == ExitOk && !read) {
        session.Error("MFLAG: no answer from the unit");
        code = ExitNoMatch;
    }
    if (code == ExitOk && wantReset && !reset) {
        session.Error("mflag: the unit did not reset its flags");
        code = ExitNoMatch;
    }
    return session.Disconnect(code);
}
