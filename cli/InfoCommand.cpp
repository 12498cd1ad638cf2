// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// info: the whole connection sequence, then what the unit revealed.
#include <algorithm>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SessionRunner.h"

int RunInfoCommand(TCliContext& ctx, const TParsedArgs& args) {
    (void)args;  // the parser lets nothing through
    TSessionRunner runner(ctx);
    const int code = runner.Connect();
    if (code != ExitOk)
        return code;

    // Written by the sequence before it pressed OK; the queue's publication
    // orders them before that press reached this thread.
    const TController& c = runner.Controller();
    const int build = c.BuildNumber;
    const bool typeDecoded = !c.FlashName.empty();
    // One "key: value" a line, or the same keys in the report (snake_case).
    auto put = [&](const char* key, const auto& value) {
        std::string jsonKey = key;
        std::replace(jsonKey.begin(), jsonKey.end(), '-', '_');
        if (ctx.json)
            ctx.report[jsonKey] = value;
        else
            ctx.out << key << ": " << value << '\n';
    };
    put("link", runner.CableLink() ? "cable" : "gsm");
    put("version", c.VersionText);
    put("shell", c.ShellVersion);
    put("build", build);
    if (typeDecoded)
        put("flash", c.FlashName);
    if (typeDecoded && build >= 81)
        put("hardware-variant", c.HardwareVariant);
    if (typeDecoded && build >= 70)
        put("server-name-mode", int{c.ServerNameMode});
    if (!c.Imei.empty())
        put("imei", c.Imei);
    if (c.CurrentMode != 0)
        put("mode", c.CurrentMode);
    if (!c.CurrentSleepCode.empty())
        put("sleep", c.CurrentSleepCode);
    ctx.out << std::flush;
    return runner.Disconnect(ExitOk);
}
