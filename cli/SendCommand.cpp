// t3cli send TEXT: one command to the unit as a query, its value on stdout.
#include <iostream>
#include <ostream>

#include "cli/SessionRunner.h"

int RunSendCommand(const TSessionOptions& options, const std::string& text, std::ostream& out) {
    // A line end inside would put a second command on the line.
    for (unsigned char ch : text) {
        if (ch < 0x20 || ch == 0x7F) {
            std::cerr << "send: the command must not contain control characters" << std::endl;
            return exitUsage;
        }
    }
    if (text.empty()) {
        std::cerr << "send: no command given" << std::endl;
        return exitUsage;
    }
    TSessionRunner runner(options);
    int code = runner.Connect();
    if (code != exitOk)
        return code;

    bool answered = false;
    std::string value;
    code =
        runner.RunOnWorker([&](TController& c) { answered = c.Device().QueryValue(text, value); });
    if (code == exitOk) {
        out << value << "\n";
        out.flush();
        code = answered ? exitOk : exitFailed;
    }
    return runner.Disconnect(code);
}
