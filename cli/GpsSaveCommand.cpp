// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// gps-save FILE: the GPS page's "Считать альманахи и эфемериды" into FILE.
#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "session/Targets.h"

// Shared with gps-load: the GPS page exists for units newer than build 40.
int RunGpsCommand(TCliContext& ctx, const std::string& file, bool save) {
    TPageSession session(ctx);
    int code = session.Connect();
    if (code != ExitOk)
        return code;
    if (!session.Controller().NewerThan(40)) {
        session.Error("the unit's firmware (build 40 or older) has no GPS access");
        return session.Disconnect(ExitNoMatch);
    }
    TPageSnapshot values;
    values.Edit(t3target::PageGps, save ? "etSave" : "etLoad").Text = file;
    code = session.Run(
        values, [save](TController& c) { c.RunOperation(save ? cmdReadAlmanac : cmdLoadAlmanac); });
    const char* label = save ? "Label1" : "Label2";
    bool blue = false;
    ctx.report["file"] = file;
    if (code == ExitOk && !(session.Output().Marked(t3target::PageGps, label, blue) && blue)) {
        session.Error(std::string(t3target::PageGps) + "." + label + ": failed");
        code = ExitNoMatch;
    }
    ctx.report["done"] = code == ExitOk;
    // Set by the operation, which has ended by now, also after Ctrl+C.
    const std::string& failure = session.Controller().GpsFailure;
    if (!failure.empty()) {
        session.Error(std::string(save ? "gps-save: " : "gps-load: ") + failure);
        ctx.report["failure"] = failure;
    }
    RecordEvent(ctx, GpsEvent(save, QString::fromStdString(file), code == ExitOk,
                              QString::fromStdString(failure)));
    return session.Disconnect(code);
}

int RunGpsSaveCommand(TCliContext& ctx, const TParsedArgs& args) {
    if (args.positionals.size() != 1 || args.positionals[0].empty())
        throw TUsageError("gps-save takes one FILE");
    // Said before a call is made, not after reading the receiver for 18 s.
    const std::string reason = CannotWrite(args.positionals[0]);
    if (!reason.empty()) {
        ctx.err << "gps-save: " << reason << '\n';
        return ExitNoMatch;
    }
    return RunGpsCommand(ctx, args.positionals[0], true);
}
