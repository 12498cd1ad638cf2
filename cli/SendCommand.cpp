// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// send TEXT: one command to the unit as a query, its value on stdout.
#include <cctype>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageOutput.h"
#include "cli/SessionRunner.h"
#include "device/DevTarvik.h"

int RunSendCommand(TCliContext& ctx, const TParsedArgs& args) {
    if (args.positionals.size() != 1 || args.positionals[0].empty())
        throw TUsageError("send takes one TEXT (quote it if it has blanks)");
    const std::string& text = args.positionals[0];
    // A line end inside would put a second command on the line.
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7F)
            throw TUsageError("send: TEXT must not hold control characters");

    TSessionRunner runner(ctx);
    int code = runner.Connect();
    if (code != ExitOk)
        return code;
    bool answered = false;
    std::string value;
    code =
        runner.RunOnWorker([&](TController& c) { answered = c.Device().QueryValue(text, value); });
    ctx.report["text"] = text;
    // The two passwords are shown as every other command shows them.
    std::string lower = text;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (answered && !value.empty() && TDevTarvik::IsSecretCommand(lower) &&
        !args.Has("show-secrets"))
        value = SecretMask;
    if (code == ExitOk) {
        ctx.report["answered"] = answered;
        if (answered && ctx.json)
            ctx.report["value"] = value;
        else if (answered)
            ctx.out << value << '\n' << std::flush;
        else
            runner.Error("send: the unit did not answer +" + text + " with OK");
        code = answered ? ExitOk : ExitNoMatch;
    }
    return runner.Disconnect(code);
}
