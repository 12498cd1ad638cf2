// t3cli info: the whole connection sequence, then what the unit revealed.
#include <ostream>

#include "cli/SessionRunner.h"

int RunInfoCommand(const TSessionOptions& options, std::ostream& out) {
    TSessionRunner runner(options);
    int code = runner.Connect();
    if (code != exitOk)
        return code;

    // Read on this thread: the sequence wrote these before it pressed OK,
    // and the queue's publication orders them before that press.
    const TController& c = runner.Controller();
    const int build = c.BuildNumber;
    const bool typeDecoded = !c.FlashName.empty();
    out << "link: " << (runner.CableLink() ? "cable" : "gsm") << "\n";
    out << "version: " << c.VersionText << "\n";
    out << "shell: " << c.ShellVersion << "\n";
    out << "build: " << build << "\n";
    if (typeDecoded)
        out << "flash: " << c.FlashName << "\n";
    if (typeDecoded && build >= 81)
        out << "hardware-variant: " << c.HardwareVariant << "\n";
    if (typeDecoded && build >= 70)
        out << "server-name-mode: " << int{c.ServerNameMode} << "\n";
    if (!c.Imei.empty())
        out << "imei: " << c.Imei << "\n";
    if (c.CurrentMode != 0)
        out << "mode: " << c.CurrentMode << "\n";
    if (!c.CurrentSleepCode.empty())
        out << "sleep: " << c.CurrentSleepCode << "\n";
    out.flush();
    return runner.Disconnect(exitOk);
}
