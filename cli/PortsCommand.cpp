// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ports: the serial ports present, as the connection dialog lists them.
#include "cli/Commands.h"
#include "link/SerialPorts.h"

int RunPortsCommand(TCliContext& ctx, const TParsedArgs& args) {
    (void)args;  // the parser lets nothing through
    const std::vector<TSerialPort> ports = ListSerialPorts();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TSerialPort& p : ports) {
        // The stable name as a path, so that it can go to --port as it is.
        const std::string byId = p.byId.empty() ? "" : "/dev/serial/by-id/" + p.byId;
        list.push_back({{"device", p.device},
                        {"by_id", byId.empty() ? nlohmann::ordered_json(nullptr)
                                               : nlohmann::ordered_json(byId)},
                        {"description", p.description}});
        if (!ctx.json)
            ctx.out << p.device << '\t' << byId << '\t' << p.description << '\n';
    }
    ctx.report["ports"] = list;
    if (ports.empty() && !ctx.json)
        ctx.err << "no serial port found (a USB adapter that is plugged in shows as "
                   "/dev/ttyUSB0 or /dev/ttyACM0)\n";
    ctx.out << std::flush;
    return ExitOk;
}
