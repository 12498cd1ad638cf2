// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PortOpenError.h"
#include "cli/StderrLog.h"
#include "link/ModemWorker.h"
#include "link/XComErr.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"

// at TEXT: one send-and-wait exchange with a modem, by hand.
int RunAtCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (parsed.positionals.size() != 1)
        throw TUsageError(parsed.positionals.empty()
                              ? "at needs the TEXT to send"
                              : "at takes one TEXT (quote it if it has blanks)");
    if (ctx.port.empty())
        throw TUsageError("at needs --port DEVICE");
    const std::string expect = parsed.Value("expect", "OK");
    const int attempts = parsed.IntValue("attempts", 1, 0);
    const int timeoutMs = parsed.IntValue("timeout", 4500, 0);

    std::unique_ptr<TStreamLogWriter> log;
    if (ctx.verbose)
        log = std::make_unique<TStreamLogWriter>(ctx.Progress());
    // The line settings of the whole program: 19200 bit/s, 8N1, no flow control.
    // Only the modem engine is used: no session runs on the link.
    TLinkSettings settings;
    settings.device = ctx.port;
    settings.waitRegistration = false;
    settings.log = log.get();
    settings.unlogged = !log;
    TOutArray queue;
    THeadlessWindow window;
    ctx.step = "open_port";
    std::unique_ptr<TSessionLink> link;
    try {
        link = std::make_unique<TSessionLink>(queue, window, settings);
    } catch (const EDeviceError& e) {
        ctx.failure = e.what();
        // The modem's port by hand: the system's words, then the advice.
        const std::string advice = PortOpenAdviceText(e, ctx.port);
        ctx.err << e.what() << '\n' << (advice.empty() ? "" : advice + "\n");
        return ExitFailure;
    }
    ctx.step = "at";
    TModemWorker& modem = link->Modem();
    std::string answer;
    const bool matched =
        modem.SendCommand(parsed.positionals[0], answer, expect, attempts, timeoutMs, true);
    if (ctx.json) {
        ctx.report["answer"] = answer;
        ctx.report["matched"] = matched;
    } else {
        ctx.out << answer << std::flush;
    }
    if (!matched)
        ctx.failure = expect.empty() ? "at: no line end in the answer"
                                     : "at: the answer did not hold \"" + expect + "\"";
    return matched ? ExitOk : ExitNoMatch;
}
