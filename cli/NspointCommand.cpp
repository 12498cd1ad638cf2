// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// nspoint [HEX]: the history page's "+nspoint": without HEX the pointer of
// history not yet transmitted is read and printed, with HEX it is set.
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "session/Targets.h"

namespace {

// The slot number as a number; null for a text of the unit that is no hex.
nlohmann::ordered_json PointerJson(const std::string& hex) {
    if (hex.empty() || hex.size() > 8 ||
        hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return nullptr;
    return std::stoul(hex, nullptr, 16);
}

}  // namespace

int RunNspointCommand(TCliContext& ctx, const TParsedArgs& args) {
    if (args.positionals.size() > 1)
        throw TUsageError("nspoint takes at most one HEX");
    std::string pointer;
    if (!args.positionals.empty()) {
        pointer = FourHexDigits(args.positionals[0]);
        if (pointer.empty())
            throw TUsageError("nspoint needs one to four hexadecimal digits, not '" +
                              args.positionals[0] + "'");
    }

    TPageSession session(ctx);
    int code = session.Connect();
    if (code != ExitOk)
        return code;
    TPageSnapshot values;
    values.Edit(t3target::PageHistory, "etNspoint").Text = pointer;
    code = session.Run(values, [](TController& c) { c.RunOperation(cmdHistoryPointer); });
    if (code == ExitOk) {
        if (pointer.empty()) {
            std::string value;
            if (session.Output().Value(t3target::PageHistory, "etNspoint", value)) {
                ctx.report["pointer"] = PointerJson(value);
                if (!ctx.json)
                    ctx.out << value << '\n' << std::flush;
            } else {
                session.Error("nspoint: no answer from the unit");
                code = ExitNoMatch;
            }
        } else {
            for (const auto& line : session.Output().Log()) {
                if (line.find("Ошибка при записи указателя") != std::string::npos) {
                    session.Error(line);
                    code = ExitNoMatch;
                }
            }
            ctx.report["pointer"] = PointerJson(pointer);
            ctx.report["set"] = code == ExitOk;
        }
    }
    return session.Disconnect(code);
}
