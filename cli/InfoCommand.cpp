// info: the whole connection sequence, then what the unit revealed.
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SessionRunner.h"

int RunInfoCommand(TCliContext& ctx, const std::vector<std::string>& args) {
    if (!args.empty())
        throw TUsageError("info takes no arguments");
    TSessionRunner runner(ctx);
    const int code = runner.Connect();
    if (code != ExitOk)
        return code;

    // Written by the sequence before it pressed OK; the queue's publication
    // orders them before that press reached this thread.
    const TController& c = runner.Controller();
    const int build = c.BuildNumber;
    const bool typeDecoded = !c.FlashName.empty();
    std::ostream& out = ctx.out;
    out << "link: " << (runner.CableLink() ? "cable" : "gsm") << '\n';
    out << "version: " << c.VersionText << '\n';
    out << "shell: " << c.ShellVersion << '\n';
    out << "build: " << build << '\n';
    if (typeDecoded)
        out << "flash: " << c.FlashName << '\n';
    if (typeDecoded && build >= 81)
        out << "hardware-variant: " << c.HardwareVariant << '\n';
    if (typeDecoded && build >= 70)
        out << "server-name-mode: " << int{c.ServerNameMode} << '\n';
    if (!c.Imei.empty())
        out << "imei: " << c.Imei << '\n';
    if (c.CurrentMode != 0)
        out << "mode: " << c.CurrentMode << '\n';
    if (!c.CurrentSleepCode.empty())
        out << "sleep: " << c.CurrentSleepCode << '\n';
    out << std::flush;
    return runner.Disconnect(ExitOk);
}
