// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// gps-load FILE: the GPS page's "Загрузить альманахи и эфемериды" from FILE.
#include "cli/Commands.h"
#include "cli/Options.h"
#include "device/AlmanacFile.h"

int RunGpsCommand(TCliContext& ctx, const std::string& file, bool save);

int RunGpsLoadCommand(TCliContext& ctx, const TParsedArgs& args) {
    if (args.positionals.size() != 1 || args.positionals[0].empty())
        throw TUsageError("gps-load takes one FILE");
    // Checked whole before a call is made: the page would only turn its
    // label red, after connecting.
    TAlmanacFile file;
    std::string error;
    if (!ReadAlmanacFile(args.positionals[0], file, error)) {
        ctx.err << "gps-load: " << error << '\n';
        return ExitNoMatch;
    }
    return RunGpsCommand(ctx, args.positionals[0], false);
}
