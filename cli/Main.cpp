#include <exception>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "link/ModemWorker.h"
#include "link/XComErr.h"

const std::vector<TCliCommand>& CliCommands() {
    static const std::vector<TCliCommand> commands = {
        {"at", "TEXT [--expect WORD] [--attempts N] [--timeout MS]",
         "      Sends TEXT and CR LF to the modem on DEVICE and prints its raw\n"
         "      answer on standard output. Waits until the answer holds WORD\n"
         "      (letter case ignored; default OK; an empty WORD waits for a line\n"
         "      end), at most MS milliseconds an attempt (default 4500), and\n"
         "      tries N times (default 1). The port runs at 19200 bit/s, 8 data\n"
         "      bits, no parity, 1 stop bit, no flow control.\n"
         "      Exit 0 when WORD came, 1 when it did not.\n",
         RunAtCommand},
        {"info", "",
         "      Connects to the unit as the window does (RTS pulse; on the cable\n"
         "      \"CABLE CONNECT\", through a modem with --phone the AT set-up,\n"
         "      registration wait and dial), checks its version, reads its mode and\n"
         "      hardware type, prints one \"key: value\" a line (link, version,\n"
         "      shell, build, flash, hardware-variant, server-name-mode, imei,\n"
         "      mode, sleep; what the unit did not reveal is left out) and\n"
         "      disconnects. A failed connection prints the last progress text\n"
         "      on standard error and exits 1; a line failure exits 3.\n",
         RunInfoCommand},
        {"send", "TEXT",
         "      Connects as info does, sends TEXT to the unit as a query (\"+\" in\n"
         "      front), prints the value of the answer and disconnects. Exit 0\n"
         "      when the unit answered OK, 1 when it did not, 3 on a line failure.\n",
         RunSendCommand},
    };
    return commands;
}

namespace {

void PrintUsage(std::ostream& s) {
    s << "Usage: t3cli --port DEVICE [--phone NUMBER] [--no-wait-reg] [--reg-timeout SEC]\n"
         "             [--verbose] COMMAND [ARGUMENTS]\n"
         "       t3cli --help\n"
         "\n"
         "Commands:\n";
    for (const TCliCommand& c : CliCommands())
        s << "  " << c.name << ' ' << c.synopsis << '\n' << c.help;
    s << "\n"
         "Options:\n"
         "  --port DEVICE  the serial device: a path (/dev/ttyUSB0) or a name under\n"
         "                 /dev (ttyUSB0); the device is opened for this program alone\n"
         "  --phone NUMBER dial the unit through the GSM modem on DEVICE (info, send);\n"
         "                 without it DEVICE is the unit's own cable\n"
         "  --no-wait-reg  dial without waiting for GSM network registration\n"
         "  --reg-timeout SEC  give up the registration wait after SEC seconds\n"
         "                 (default: wait until Ctrl+C)\n"
         "  --verbose      write every line of the exchange log (#Modem<-:, @Modem->:,\n"
         "                 SetRTS, ClrRTS) to standard error, one per line, with a\n"
         "                 time stamp; CR and LF show as \\r and \\n\n"
         "  --help         show this text\n"
         "\n"
         "Exit status:\n"
         "  0  done, the expected answer came\n"
         "  1  the expected answer did not come\n"
         "  2  a mistake in the command line (this text follows the message)\n"
         "  3  the port or the modem failed; the message is on standard error\n"
         "  130  interrupted (Ctrl+C); a GSM call is still hung up first\n";
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        for (const std::string& a : args) {
            if (a == "--")
                break;
            if (a == "--help") {
                PrintUsage(out);
                return ExitOk;
            }
        }
        size_t next = 0;
        const TParsedArgs global =
            ParseArgs(args, 0,
                      {{"port", true},
                       {"verbose", false},
                       {"phone", true},
                       {"no-wait-reg", false},
                       {"reg-timeout", true}},
                      true, &next);
        if (next >= args.size())
            throw TUsageError("no command given");
        const TCliCommand* command = nullptr;
        for (const TCliCommand& c : CliCommands())
            if (args[next] == c.name)
                command = &c;
        if (!command)
            throw TUsageError("unknown command '" + args[next] + "'");
        TCliContext ctx{global.Value("port", ""), global.Has("verbose"), out, err};
        ctx.phone = global.Value("phone", "");
        ctx.waitRegistration = !global.Has("no-wait-reg");
        ctx.regTimeoutSec = global.IntValue("reg-timeout", 0, 1);
        return command->run(
            ctx, std::vector<std::string>(args.begin() + static_cast<long>(next) + 1, args.end()));
    } catch (const TUsageError& e) {
        err << "t3cli: " << e.what() << "\n\n";
        PrintUsage(err);
        return ExitUsage;
    } catch (const EDeviceError& e) {
        err << "t3cli: " << e.what() << '\n';
        return ExitFailure;
    } catch (const TModemException& e) {
        err << "t3cli: " << e.what() << '\n';
        return ExitFailure;
    } catch (const std::exception& e) {
        err << "t3cli: " << e.what() << '\n';
        return ExitFailure;
    }
}
