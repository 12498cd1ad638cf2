// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <streambuf>

#include "cli/CliEvents.h"
#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/OutputStream.h"
#include "cli/SessionRunner.h"
#include "firmware/FirmwareImages.h"
#include "link/ModemWorker.h"
#include "link/XComErr.h"

// Runs one t3cli invocation, from the argument list to the exit code and, with --json, the report.
// The command table drives the parser, the help and the completion words; each row ties a name and
// its syntax to the function that carries it out. CliMain parses the line, fills a TCliContext,
// builds the registry and calls the row's function with both. Exceptions become exit codes, and
// messages pass through TMessageBuf, which prefixes them and keeps them for the report. The
// registry finishes before the output is checked and the report is written, so its messages and
// failures still count.
const std::vector<TCliCommand>& CliCommands() {
    // Built once, on the first call, and constant afterwards, so the address of a row stays valid
    // for the whole run; CliMain keeps one in `command`. The order of the rows is the order in
    // which the help and the completion words show them. The option names in a row's syntax are
    // repeated by hand in its synopsis and help, so a change to one needs the other.
    static const std::vector<TCliCommand> commands = {
        {"ports",
         "",
         "      Lists the serial ports present, one a line: the device, its stable\n"
         "      name under /dev/serial/by-id/ when it has one, and what it is (the\n"
         "      adapter's or the modem's description), tab-separated. Needs no port.\n",
         {},
         RunPortsCommand},
        {"at",
         "TEXT [--expect WORD] [--attempts N] [--timeout MS]",
         "      Sends TEXT and CR LF to the modem on DEVICE and prints its raw\n"
         "      answer on standard output. Waits until the answer holds WORD\n"
         "      (letter case ignored; default OK; an empty WORD waits for a line\n"
         "      end), at most MS milliseconds an attempt (default 4500), and\n"
         "      tries N times (default 1). The port runs at 19200 bit/s, 8 data\n"
         "      bits, no parity, 1 stop bit, no flow control.\n"
         "      Exit 0 when WORD came, 1 when it did not.\n",
         {{{"expect", true}, {"attempts", true}, {"timeout", true}}, 1},
         RunAtCommand},
        {"info",
         "",
         "      Connects to the unit as the window does (RTS pulse; on the cable\n"
         "      \"CABLE CONNECT\", through a modem with --phone the AT set-up,\n"
         "      registration wait and dial), checks its version, reads its mode and\n"
         "      hardware type, prints one \"key: value\" a line (link, version,\n"
         "      shell, build, flash, hardware-variant, server-name-mode, imei,\n"
         "      mode, sleep; what the unit did not reveal is left out) and\n"
         "      disconnects. A failed connection prints the last progress text\n"
         "      on standard error and exits 1; a line failure exits 3.\n",
         {},
         RunInfoCommand},
        {"send",
         "TEXT [--show-secrets]",
         "      Connects as info does, sends TEXT to the unit as a query (\"+\" in\n"
         "      front), prints the value of the answer and disconnects. The two\n"
         "      passwords (gprspswd, servpswd) print as ******** unless\n"
         "      --show-secrets. Exit 0 when the unit answered OK, 1 when it did\n"
         "      not, 3 on a line failure.\n",
         {{{"show-secrets", false}}, 1},
         RunSendCommand},
        {"read",
         "PAGE... | all [--show-secrets] [--points-interval] [--out FILE.ini]",
         "      Connects as info does and reads pages as the window's read buttons\n"
         "      do. PAGE is a page's component name or its short name: common,\n"
         "      gprs, events, flags, phones, history; all reads every page in the\n"
         "      window's order. Prints \"page.control=value\" for every value the\n"
         "      page would show, as the window gets it: check boxes and radio\n"
         "      buttons -1 ticked and 0 unticked, drop-down lists the item index\n"
         "      (the alarm channel lists count every channel kind of the build),\n"
         "      grid cells as page.grid[column,row], history rows as\n"
         "      page.lv1[RID] with tab-separated cells; and \"page.label: failed\"\n"
         "      for every parameter the unit did not give. The two GPRS secrets\n"
         "      print as ******** unless --show-secrets; the points interval is\n"
         "      read with --points-interval only. Exit 0 when every parameter\n"
         "      was read, 1 when any failed, 3 on a line failure.\n"
         "      With --out nothing is printed: the pages read are saved into FILE\n"
         "      as the window's settings-file save does (the same bytes from the\n"
         "      same values; other sections FILE holds are kept), readable by its\n"
         "      owner only. When a parameter failed, FILE is left as it was.\n",
         {{{"show-secrets", false}, {"points-interval", false}, {"out", true, "file"}},
          -1,
          false,
          "page"},
         RunReadCommand},
        {"write",
         "PAGE... | all --in FILE.ini [--backup-dir DIR] [--no-backup] [--no-verify]\n"
         "          [--normalise] [--allow-missing] [--show-secrets]",
         "      Loads FILE into the pages as the window's settings-file load does\n"
         "      and writes them as its write buttons do. PAGE is common, gprs,\n"
         "      events or phones; all writes those four. FILE is checked whole\n"
         "      before anything connects, and refused (exit 2, nothing sent) for:\n"
         "      no regular file or one over 1 MiB; a key or section given twice; a\n"
         "      character Windows-1251 lacks (a UTF-8 file is taken as Windows-1251);\n"
         "      a value a page cannot take (no whole number where one belongs, a\n"
         "      number the unit's field cannot hold, a text longer than a command\n"
         "      line carries (255 characters), an item a list lacks, no IPv4\n"
         "      address or host name, no phone number); a value the page would\n"
         "      change (a period beyond seven days, an on-line time outside 2 to\n"
         "      1092; --normalise writes what the page makes of it, listed); a key\n"
         "      of a page it writes that FILE lacks (--allow-missing takes the\n"
         "      page default, listed). Each is named with section, key and value.\n"
         "      Before writing, the pages are read and saved as a backup,\n"
         "      IMEI_TIME.ini in DIR (default $XDG_DATA_HOME/t3config/backups),\n"
         "      readable by its owner only; a backup that fails stops the write\n"
         "      (--no-backup: none). After it the pages are read back and compared\n"
         "      with what was sent (--no-verify: not): \"page.key: written \"A\",\n"
         "      read back \"B\"\" for each that differs; where a page rule changed a\n"
         "      file value before it went out, \"page.key: the file says A; WHY\"\n"
         "      (keys of other sections as page.section/key; the two GPRS secrets as\n"
         "      ******** unless --show-secrets). A write that does not go through\n"
         "      whole (a refused parameter, a failed line, Ctrl+C) ends with what\n"
         "      the unit now holds on standard error: the parameters written,\n"
         "      failed (with value and why) and not written, and the command that\n"
         "      writes the backup back. Exit 0 when everything was written and\n"
         "      reads back as sent, 4 when anything failed or differs, 3 when the\n"
         "      line failed.\n",
         {{{"in", true, "file"},
           {"backup-dir", true, "dir"},
           {"no-backup", false},
           {"no-verify", false},
           {"normalise", false},
           {"allow-missing", false},
           {"show-secrets", false}},
          -1,
          false,
          "page"},
         RunWriteCommand},
        {"diff",
         "PAGE... | all --in FILE.ini [--format lines|table] [--allow-missing]\n"
         "          [--show-secrets]",
         "      Reads the pages from the unit and compares them with FILE (checked\n"
         "      as write checks it, but a value the page would change is shown, not\n"
         "      refused): \"page.key: unit \"A\", file \"B\"\" for each value that\n"
         "      differs, with \", the page makes \"C\"\" where the page takes the\n"
         "      file's value otherwise; \"page.label: failed\" for each parameter\n"
         "      the unit did not give. --format table prints every parameter as the\n"
         "      window's \"Сравнить с файлом…\" shows it: ≠ on a row that differs,\n"
         "      the page, the parameter's caption, the unit's and the file's value\n"
         "      as the page shows them, and a note (what the page makes of the file's\n"
         "      value; why \"Записать отличия\" writes a page whole). Exit 0 when\n"
         "      nothing differs, 1 when something does or was not read, 2 when FILE\n"
         "      is refused.\n",
         {{{"in", true, "file"},
           {"format", true},
           {"allow-missing", false},
           {"show-secrets", false}},
          -1,
          false,
          "page"},
         RunDiffCommand},
        {"flags",
         "[--reset]",
         "      Reads the event flags and prints the flags page's indicators\n"
         "      (formFlags.shs1=clLime for a raised flag, clWhite otherwise; sh,\n"
         "      the battery, for units newer than build 26). With --reset the\n"
         "      flags are then cleared in the unit.\n",
         {{{"reset", false}}},
         RunFlagsCommand},
        {"history",
         "[--start HEX] [--back N] [--forward N] [--dms] [--csv] [--out FILE.xls|FILE.csv]\n"
         "          | --all [--from HEX --to HEX] [--chunk N] [--redial N] [--segment-gap MIN]\n"
         "                  [--dms] --out FILE.csv|.gpx|.kml|.png|.svg",
         "      Prints the history page's first page (the 32 records before the\n"
         "      write pointer, or before HEX), then steps back or forward N pages\n"
         "      at a time, in the order the options are given. Each row as the\n"
         "      list shows it, newest first, cells tab-separated and pages\n"
         "      separated by an empty line; with --csv as CSV records after a\n"
         "      header of the column titles. --dms shows coordinates in degrees,\n"
         "      minutes and seconds. --out also writes the page shown last into\n"
         "      FILE, as the page's export button does (.xls) or as CSV.\n"
         "      With --all downloads the whole ring (or the slots HEX to HEX in\n"
         "      ring order, empty ones left out), N records a read (default 128,\n"
         "      at most 1024), with a progress bar on standard error, and writes\n"
         "      it oldest first, in the order the unit wrote it, into FILE: CSV\n"
         "      for spreadsheets (the list's columns, decimal degrees, speed, UTC\n"
         "      time and the slot number), GPX 1.1 (the event records as\n"
         "      waypoints) or KML (timed points), or the track drawn as the\n"
         "      history page draws it, with its scale bar and the north (PNG or\n"
         "      SVG). Records the unit writes meanwhile come at the end. A track\n"
         "      segment ends where time runs back or jumps by more than MIN\n"
         "      minutes (default 30). A lost line or a unit that stops answering\n"
         "      is dialled again, up to N times (default 3; a call that does not\n"
         "      get through counts as one), and the download goes on where it\n"
         "      stopped. A download that stops short is written to\n"
         "      FILE.partial.EXT beside FILE, never over it.\n",
         {{{"start", true},
           {"back", true},
           {"forward", true},
           {"dms", false},
           {"csv", false},
           {"out", true, "file"},
           {"all", false},
           {"from", true},
           {"to", true},
           {"chunk", true},
           {"redial", true},
           {"segment-gap", true}}},
         RunHistoryCommand},
        {"erase-history",
         "--yes",
         "      Erases the unit's whole history memory. Refuses without --yes.\n",
         {{{"yes", false}}},
         RunEraseHistoryCommand},
        {"nspoint",
         "[HEX]",
         "      Without HEX prints the pointer of history not yet transmitted;\n"
         "      with HEX (one to four hex digits) sets it.\n",
         {{}, 1},
         RunNspointCommand},
        {"gps-save",
         "FILE",
         "      Copies the GPS receiver's almanac and ephemeris into FILE (the\n"
         "      GPS page's file format). Exit 1 when any of it is missing.\n",
         {{}, 1, false, "file"},
         RunGpsSaveCommand},
        {"gps-load",
         "FILE",
         "      Loads almanac and ephemeris from FILE into the GPS receiver, with\n"
         "      this computer's time. Exit 1 unless both were loaded.\n",
         {{}, 1, false, "file"},
         RunGpsLoadCommand},
        {"gps-info",
         "FILE [--now DATE]",
         "      Without a port: what an almanac and ephemeris file holds, as the GPS\n"
         "      page shows it before a load: when it was saved, the almanac's GPS\n"
         "      week and reference time, its age in days, how many satellites it\n"
         "      holds and how many are healthy, the ephemeris satellites and the\n"
         "      age in hours. Weeks modulo 1024 are resolved against the file's\n"
         "      date. Ages count to now, or to DATE (YYYY-MM-DD[THH:MM[:SS]], UTC).\n"
         "      Exit 0 when it is fit to load, 1 when the almanac is older than 30\n"
         "      days, has fewer than 24 healthy satellites or is missing, or the\n"
         "      file does not read.\n",
         {{{"now", true}}, 1, false, "file"},
         RunGpsInfoCommand},
        {"sleep-mode",
         "00|0F|FF|F0",
         "      Sets the unit's sleep mode as the events page's buttons do: 00\n"
         "      \"Дежурный режим\", 0F \"Спящий режим с постоянной фиксацией\",\n"
         "      FF \"Спящий режим без постоянной фиксации\" (the unit is then out\n"
         "      of reach for its GPRS period), F0 \"Дежурный режим без постоянной\n"
         "      фиксации\". Units newer than build 57 only.\n",
         {{}, 1, false, "sleep"},
         RunSleepModeCommand},
        {"flash",
         "--yes [--image FILE.hex] [--redial N] [--allow-stand-in]",
         "      Writes new firmware into the unit through its boot loader. Without\n"
         "      --image: the built-in image for the unit's hardware kind, as the\n"
         "      update dialog writes it; a build without a real image carries a\n"
         "      stand-in, written only with --allow-stand-in (into a simulated\n"
         "      unit). With --image: the Intel HEX file, read by address (records\n"
         "      of any length, data from 0 without gaps, checksums checked), as\n"
         "      the service menu writes it. Progress on standard error. Without\n"
         "      --yes it says what it would write and exits 2 before the port is\n"
         "      opened. Through a GSM modem a lost call is redialled up to N times\n"
         "      (default 3) and the write goes on after the last block the unit\n"
         "      acknowledged, when it is the same image into the same unit.\n"
         "      Exit 0 only when the unit confirmed the end command.\n",
         {{{"image", true, "file"}, {"yes", false}, {"redial", true}, {"allow-stand-in", false}}},
         RunFlashCommand},
        {"units",
         "[--json]",
         "      Lists the units the registry knows, the one serviced last first:\n"
         "      IMEI, object number, firmware version, the last session's start\n"
         "      (local time) and how it ended. Needs no --port.\n",
         {},
         RunUnitsCommand},
        {"unit",
         "IMEI [--json] | IMEI --config [--at TIME] [--out FILE.ini] [--show-secrets]",
         "      Prints what the registry holds of one unit, oldest first: each\n"
         "      session (link, port, program, login, how it ended) and what it\n"
         "      did (settings read, backups, writes with their read-back, firmware,\n"
         "      history, GPS data), with what each settings record changed. With\n"
         "      --config the unit's configuration as last recorded (a read, a\n"
         "      backup or a write that went in whole), or as it stood at TIME\n"
         "      (2024-05-01, \"2024-05-01 14:30\", local time unless it ends in Z\n"
         "      or an offset; a date alone means its end): into FILE as a\n"
         "      settings file, byte for byte as recorded (write --in FILE puts it\n"
         "      back), or shown with the two GPRS passwords masked. Exit 1 when\n"
         "      there is none. Needs no --port.\n",
         {{{"config", false}, {"at", true}, {"out", true, "file"}, {"show-secrets", false}}, 1},
         RunUnitCommand},
        {"fleet",
         "--ports P1,P2,... | --ports-glob PATTERN | --modems M1,M2,... --phones FILE\n"
         "          [--redial N] [--report FILE.csv|.json] [--resume REPORT] [--events]\n"
         "          [--shared-list NAME [--lease SECONDS]] COMMAND [ARGUMENTS]\n"
         "  fleet --shared-list NAME --status",
         "      Runs one COMMAND on many units at once, one session per line: the\n"
         "      unit on each port of --ports (or each serial port PATTERN matches,\n"
         "      e.g. '/dev/serial/by-id/*'), and, through each modem of --modems,\n"
         "      the numbers in FILE (one a line, # comments), each modem calling the\n"
         "      next number not yet done. COMMAND is one of\n"
         "        info\n"
         "        read PAGE...|all --out DIR         a settings file DIR/IMEI.ini each\n"
         "        write PAGE...|all --in FILE.ini    with backup and verify, as write\n"
         "        flash [--image FILE.hex] --yes\n"
         "        history --all --out DIR [--format csv|gpx|kml|png|svg]   DIR/IMEI.csv\n"
         "        gps-save --out DIR                 DIR/IMEI.txt\n"
         "      with the command's own options. One unit's failure, a silent unit or\n"
         "      a lost call never stops the others; a call that does not come up or\n"
         "      is lost is made again up to N times (default 3), flash and history\n"
         "      going on where they stopped. Progress on standard error: on a\n"
         "      terminal a line per port or modem (unit, step, percentage, time left)\n"
         "      and a summary, else a line per event; --events writes the events as\n"
         "      JSON lines on standard output instead, for a program to show. At the\n"
         "      end a row per unit (IMEI, line, number, result, exit code, time,\n"
         "      files, reason), also into FILE, which is rewritten after each unit.\n"
         "      --resume takes the units REPORT does not show as ok and runs only\n"
         "      those (the modems to call with are given again); the report then\n"
         "      holds all of REPORT's units. Ctrl+C ends every session as it ends\n"
         "      one (hang-up, cable disconnect) and reports what was done. Exit 0\n"
         "      when every unit succeeded, 4 when any did not, 2 for a mistake in\n"
         "      the command line (or a COMMAND every unit refuses), 130 after Ctrl+C.\n"
         "      --shared-list NAME keeps the list in the PostgreSQL registry\n"
         "      (--registry postgresql://... or [Registry] Url=), where several\n"
         "      machines, each with its own lines, work through it together: the\n"
         "      first run makes it from --phones FILE (or --ports), the others join\n"
         "      it by NAME, without the file or with the same one. Each unit is\n"
         "      taken by one machine, which renews its lease while the unit's\n"
         "      session runs; the units of a machine that stops are taken by the\n"
         "      others once their lease (--lease, default 60 s) runs out, and those\n"
         "      of one stopped by Ctrl+C at once. The report holds this machine's\n"
         "      units, then a line sums up the whole list; running the command\n"
         "      again goes on with what is left. --status shows the whole list.\n",
         {{{"ports", true, "ports"},
           {"ports-glob", true},
           {"modems", true, "ports"},
           {"phones", true, "file"},
           {"redial", true},
           {"report", true, "file"},
           {"resume", true, "file"},
           {"events", false},
           {"shared-list", true},
           {"lease", true},
           {"status", false}},
          -1,
          true,
          "command"},
         RunFleetCommand},
    };
    // Handed out by reference: a copy made by the caller would leave `command` in CliMain pointing
    // into a temporary after its loop.
    return commands;
}

namespace {

// Put takes this off a line and Emit puts it on, both by comparing the start of the text, so the
// length is taken from the string itself and never written as a number. Completion words, help and
// the JSON report do not carry it.
const char* const Prefix = "t3cli: ";

// Writes to the stream it is given and does not flush; CliMain flushes and checks for a failed
// write afterwards. The global options and the exit statuses are fixed text here, unlike the
// commands, so a new global option or exit code has to be added by hand.
void PrintUsage(std::ostream& s) {
    s << "Usage: t3cli [OPTIONS] COMMAND [ARGUMENTS]\n"
         "       t3cli COMMAND --help\n"
         "       t3cli --help | --version\n"
         "\n"
         "Options go before or after the command; a value is the option's next\n"
         "argument or follows '=' (one that begins with \"-\" only after '=').\n"
         "After \"--\" everything is an argument, also what begins with \"-\".\n"
         "\n"
         "Commands:\n";
    // The synopsis pointer is dereferenced to see whether it is empty, so a row without one needs
    // "" and not a null pointer. "ports" gives "  ports" with no blank at the end, "flags" gives "
    // flags [--reset]". Each help text brings its own indentation and final newline.
    for (const TCliCommand& c : CliCommands())
        s << "  " << c.name << (*c.synopsis ? " " : "") << c.synopsis << '\n' << c.help;
    s << "\n"
         "Options:\n"
         "  --port DEVICE  the serial device: a path (/dev/ttyUSB0) or a name under\n"
         "                 /dev (ttyUSB0); the device is opened for this program alone\n"
         "                 (default: $T3_PORT)\n"
         "  --phone NUMBER dial the unit through the GSM modem on DEVICE (every\n"
         "                 command but at; default: $T3_PHONE);\n"
         "                 without it (or with --phone '') DEVICE is the unit's own cable\n"
         "  --no-wait-reg  dial without waiting for GSM network registration\n"
         "  --reg-timeout SEC  give up the registration wait after SEC seconds\n"
         "                 (default: wait until Ctrl+C)\n"
         "  --verbose      write every line of the exchange log (#Modem<-:, @Modem->:,\n"
         "                 SetRTS, ClrRTS) to standard error, one per line, with a\n"
         "                 time stamp; CR and LF show as \\r and \\n\n"
         "  --json         print one JSON document on standard output instead of the\n"
         "                 command's lines, also when it fails (\"schema\": \"t3cli/1\";\n"
         "                 the shapes are in t3cli(1) and docs/json/); messages still\n"
         "                 go to standard error too\n"
         "  --registry URL record the session in this unit registry instead of the\n"
         "                 one in the settings ([Registry] Url) or the default\n"
         "                 $XDG_DATA_HOME/t3config/registry.sqlite:\n"
         "                 postgresql://[user@]host[:port]/database[?service=NAME...]\n"
         "                 (the password only from ~/.pgpass, PGPASSFILE or a service\n"
         "                 file, never in the URL), or sqlite:PATH\n"
         "  --no-registry  record nothing in the unit registry\n"
         "  --events-fd FD write the command's progress (connection steps, the unit\n"
         "                 reached, pages, blocks, records) as JSON lines on FD, 3 or\n"
         "                 above, for a program that runs t3cli (fleet does)\n"
         "  -h, --help     show this text; after a command, that command's help\n"
         "  --version      the program's version and the built-in firmware image's\n"
         "\n"
         "Exit status:\n"
         "  0  done, the expected answer came\n"
         "  1  the expected answer did not come, or standard output could not be\n"
         "     written (a full disk)\n"
         "  2  a mistake in the command line, or a settings file that write or diff\n"
         "     refuses (nothing was sent)\n"
         "  3  the port or the modem failed; the message is on standard error\n"
         "  4  write: a parameter was not written, or reads back otherwise; fleet: a\n"
         "     unit did not succeed\n"
         "  129  the terminal was closed (SIGHUP); 130 interrupted (Ctrl+C); 143\n"
         "       SIGTERM; the cable session or the GSM call is still closed first\n"
         "  141  standard output was closed (for example by \"| head\"); the session\n"
         "       is still closed first\n";
}

void PrintCommandHelp(std::ostream& s, const TCliCommand& c) {
    // The blank before the synopsis is left out when that is empty, as in PrintUsage: "info" gives
    // "Usage: t3cli [OPTIONS] info". The help text ends with a newline, so the "\n" that follows
    // it makes the empty line before the last sentence.
    s << "Usage: t3cli [OPTIONS] " << c.name << (*c.synopsis ? " " : "") << c.synopsis << "\n\n"
      << c.help << "\nThe options every command takes are in t3cli --help.\n";
}

void PrintVersion(std::ostream& s) {
    // Takes the images built into this program; a file given with --image plays no part in the
    // version text.
    const TFirmwareImages images = TFirmwareImages::Builtin();
    s << "t3cli " << T3_VERSION << '\n';
    for (int i = 1; i <= 3; ++i)
        if (images.Lines(i).size() >= 2)
            s << "built-in firmware image " << i << ": " << images.Header(i)
              << (i == 3 && TFirmwareImages::BuiltinIsStandIn() ? " (a stand-in, not firmware)"
                                                                : "")
              << '\n';
}

// The messages on standard error: each line begins with "t3cli: " (once),
// and is kept, without it, for the report of --json.
class TMessageBuf : public std::streambuf {
  public:
    // `to` is borrowed, not owned, and has to outlive this object, because the destructor still
    // writes to it. CliMain passes the buffer of `err`, which its caller holds. No put area is set
    // up, so every character written to the stream arrives in overflow or xsputn and nothing waits
    // in a second buffer.
    explicit TMessageBuf(std::streambuf* to) : to_(to) {}
    // Lets out a last line that never got its newline. In CliMain the stream over this buffer is
    // declared after it and so goes first, which means no one can write any more when this runs.
    ~TMessageBuf() override { sync(); }
    // The finished lines, then the one still open if it holds anything, so a report made in the
    // middle of a line loses no text. It is a copy: later messages do not change it.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out = lines_;
        if (!line_.empty())
            out.push_back(line_);
        return out;
    }
    // The last line that said something.
    std::string LastLine() const {
        // Searches from the end, because an empty line is kept in the list as "" and would make a
        // useless error message. With "no answer" followed by "" the result is "no answer"; with
        // nothing said at all it is an empty string, which CliMain replaces with a general
        // sentence.
        const auto all = Lines();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (!it->empty())
                return *it;
        return {};
    }

  protected:
    int_type overflow(int_type ch) override {
        // End-of-file here is no character to write, only a request to make room. There is no put
        // area to empty, so the answer is a value other than eof, which a stream takes as success;
        // returning eof would put the stream into a failed state and silence later messages.
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        Put(traits_type::to_char_type(ch));
        return ch;
    }
    // Each character goes through Put because a block may hold several lines, or part of one, and
    // every line needs its own prefix. The count returned is the full n whatever the target did,
    // so a failing standard error does not stop the message stream.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i)
            Put(s[i]);
        return n;
    }
    int sync() override {
        // A line without its end yet goes out as it is, and stays open.
        if (!line_.empty() && shown_ < line_.size()) {
            // Only the part not yet shown goes out, and it gets the prefix only when nothing of
            // this line was shown before. "dial", a flush, then "ing\n" gives "t3cli: dial" and
            // then "ing\n" on the target, while the kept line is "dialing".
            Emit(line_.substr(shown_), shown_ == 0);
            // Marks the text as shown but leaves it in line_, since Put needs the whole line for
            // the report. A second flush with nothing new then writes nothing twice.
            shown_ = line_.size();
        }
        // Passes the flush on, so that flushing the message stream also empties the target's
        // buffer; its result becomes the result of this flush.
        return to_->pubsync();
    }

  private:
    // Collects a line until its newline. Text without a newline stays here unseen until a flush or
    // the destructor, so a message that has to appear at once must end in one or the other.
    void Put(char ch) {
        if (ch != '\n') {
            line_ += ch;
            return;
        }
        std::string text = line_;
        // rfind with position 0 tests the beginning only. A caller may write the prefix itself:
        // "t3cli: no port" is kept as "no port", and Emit then adds the prefix back, so it shows
        // once on the screen and not at all in the report.
        if (text.rfind(Prefix, 0) == 0)
            text.erase(0, std::char_traits<char>::length(Prefix));
        // With nothing shown yet the stripped text goes out as a line start. Otherwise only the
        // rest follows, counted in line_ and not in `text`, because shown_ is an index into the
        // line with whatever prefix the caller gave it.
        Emit((shown_ == 0 ? text : line_.substr(shown_)) + "\n", shown_ == 0);
        lines_.push_back(text);
        line_.clear();
        // Has to be reset together with line_.clear(): shown_ never exceeds the length of line_,
        // and a value left over from the last line would cut off the beginning of the next one.
        shown_ = 0;
    }
    void Emit(std::string text, bool lineStart) {
        // Three cases go out without an added prefix: the continuation of a line already begun,
        // text that has the prefix already (a flush passes line_ unstripped), and an empty line,
        // which stays empty on the screen.
        if (lineStart && text.rfind(Prefix, 0) != 0 && text != "\n")
            text = Prefix + text;
        to_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // Borrowed from the stream given to the constructor; never deleted here.
    std::streambuf* to_;
    // The line being collected, as the caller wrote it, prefix included and without a newline.
    std::string line_;
    // How many characters of line_ a flush has already written out; 0 means the line is still to
    // begin and may take the prefix.
    std::size_t shown_ = 0;
    // The finished lines, in the order they were said, empty ones included. Nothing removes them,
    // so they add up over the whole run.
    std::vector<std::string> lines_;
};

// --json among the tokens before "--" (known before they are parsed, so
// that a mistake in them is reported as JSON too).
bool WantsJson(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        // Everything after "--" is an argument, so in "at -- --json" the word is text for the
        // modem and must not switch the output to JSON.
        if (a == "--")
            return false;
        if (a == "--json")
            return true;
    }
    return false;
}

// The parser gets only names and syntaxes, as copies, and so needs to know nothing of the
// functions that run the commands. The list is made anew on each call; CliMain calls it once.
std::vector<std::pair<std::string, TCommandSyntax>> Syntaxes() {
    std::vector<std::pair<std::string, TCommandSyntax>> out;
    for (const TCliCommand& c : CliCommands())
        out.emplace_back(c.name, c.syntax);
    return out;
}

// The report's error code: what kind of failure, for a script to tell apart.
std::string ErrorCode(int code, bool usage, bool outputFailed, const std::string& step) {
    // The order of the tests decides. A usage mistake wins over everything, then a failed write,
    // and only then does the exit code count, so a command that ended with 3 and also met a full
    // disk is reported as "output" while its exit stays 3.
    if (usage)
        return "usage";
    if (outputFailed)
        return "output";
    switch (code) {
        case ExitNoMatch:
            return "unit";
        case ExitUsage:
            // Reached only when a command returned this code itself, for instance for a refused
            // settings file; the same code from a TUsageError was answered with "usage" above. A
            // script can thus tell the two apart although both exit with 2.
            return "refused";
        case ExitFailure:
            // One exit code covers two failures, and the step tells them apart: "port" when the
            // work stopped at "open_port", "line" at any other step. Renaming that step elsewhere
            // would turn every port failure into "line".
            return step == "open_port" ? "port" : "line";
        case ExitUnverified:
            return "incomplete";
        case ExitBrokenPipe:
            return "output_closed";
        // 128 plus the signal number, as a shell counts it: 129 for SIGHUP, 130 for SIGINT
        // (Ctrl+C), 143 for SIGTERM.
        case 128 + 1:
        case 128 + 2:
        case 128 + 15:
            return "interrupted";
        default:
            return "failed";
    }
}

// `t3cli --complete-words [COMMAND]`, for the bash completion: one word a
// line, "WORD" or "WORD KIND" for an option whose value is of KIND (file,
// dir, port, page, sleep, or "value"), and "ARGS KIND" for the command's
// arguments. Without COMMAND: the commands and the global options. Not in
// --help: it is for the completion script only.
int PrintCompletionWords(const std::vector<std::string>& args, std::ostream& out) {
    // The kind comes from the option's row: write's "in" gives "--in file", its "no-backup" just
    // "--no-backup", and at's "expect", which takes a value but names no kind, "--expect value".
    auto option = [&](const TOptionSpec& o) {
        out << "--" << o.name;
        if (o.takesValue)
            out << ' ' << (o.completes ? o.completes : "value");
        out << '\n';
    };
    for (const TOptionSpec& o : GlobalOptions())
        option(o);
    // Written apart because the lambda puts "--" before every name, which could not give "-h".
    out << "-h\n--help\n";
    // args[0] is "--complete-words" itself, so the command, if given, is args[1] and anything
    // after it is ignored.
    if (args.size() < 2) {
        for (const TCliCommand& c : CliCommands())
            out << c.name << '\n';
    } else {
        for (const TCliCommand& c : CliCommands()) {
            // A name that matches no row simply adds nothing: the global options have been printed
            // and the exit code is still 0, so half-typed words cause no error in the user's
            // shell.
            if (args[1] != c.name)
                continue;
            for (const TOptionSpec& o : c.syntax.options)
                option(o);
            // Compared with 0 and not "greater than 0", because rows that take any number of
            // arguments, such as read and fleet, hold -1. "read" gives "ARGS page", "at", which
            // names no kind, "ARGS value".
            if (c.syntax.maxArguments != 0)
                out << "ARGS " << (c.syntax.completes ? c.syntax.completes : "value") << '\n';
        }
    }
    // Flushed before the check, since a write to a full disk or a closed pipe may fail only when
    // the buffer is emptied. A failure gives exit 1 without a message, which would land in the
    // middle of the user's command line.
    out << std::flush;
    return OutputError(out) ? ExitNoMatch : ExitOk;
}

// The exit code once `out` has been written: a reader that went away is
// the shell's 141; any other failed write (a full disk) is said, and is a
// failure of the command (1).
int OutputFailureCode(std::ostream& out, std::ostream& messages, int code) {
    // 0 means that everything was written; any other value is used as an errno. The caller has to
    // flush first, or a failure still to come goes unnoticed. checkOutput in CliMain applies the
    // same rules to a command's output, so the two have to change together.
    const int why = OutputError(out);
    if (why == 0)
        return code;
    if (why == EPIPE)
        return code == ExitOk ? ExitBrokenPipe : code;
    messages << "cannot write output: " << std::strerror(why) << '\n' << std::flush;
    // Only a success or a closed pipe is replaced by 1; a command that failed for a reason of its
    // own keeps its code, which says more than the failed write.
    return code == ExitOk || code == ExitBrokenPipe ? ExitNoMatch : code;
}

std::string EnvOr(const char* name, const std::string& fallback) {
    // A variable that is set but empty counts as set and gives "", not the fallback. The text is
    // copied at once, because a later change of the environment may invalidate the pointer getenv
    // returns.
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}

}  // namespace

int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Handled before any parsing, and only as the very first argument, so the word never reaches
    // the parser and needs no entry in the option lists. No registry is opened, which keeps
    // pressing Tab free of side effects.
    if (!args.empty() && args[0] == "--complete-words")
        return PrintCompletionWords(args, out);
    const bool json = WantsJson(args);
    // Shares the buffer of `err` instead of writing through the stream, so text sent to `err`
    // directly and text sent through `messages` come out in the order they were written.
    TMessageBuf messageBuf(err.rdbuf());
    std::ostream messages(&messageBuf);
    // Declared before `events` and `registry`, and therefore destroyed after them: the registry
    // keeps a reference to this context, and the context points back at both without owning them.
    TCliContext ctx{"", false, out, messages};
    ctx.json = json;
    // Progress goes to the plain stream, past TMessageBuf, so it gets no prefix and does not fill
    // the "messages" of the report.
    ctx.progress = &err;
    const TCliCommand* command = nullptr;
    std::unique_ptr<TFdEvents> events;
    int code = ExitOk;
    bool usage = false;
    std::string error;
    std::unique_ptr<TCliRegistry> registry;
    try {
        const TCommandLine line = ParseCommandLine(args, Syntaxes());
        // Leaves `command` null when the line names none, as a plain "t3cli --help" does; the help
        // branch below then prints the whole usage. A command that is to run must have been found
        // here, since its row is used further down.
        for (const TCliCommand& c : CliCommands())
            if (line.command == c.name)
                command = &c;
        // Help and version: their failed write is said below as any other.
        if (line.help || line.version) {
            // Help wins when both are given, and "--help" after a command prints that command's
            // part only, while "--version" ignores the command.
            if (line.version && !line.help)
                PrintVersion(out);
            else if (command)
                PrintCommandHelp(out, *command);
            else
                PrintUsage(out);
            out << std::flush;
            // Leaves before the registry is made and before the report, so help and version open
            // no database and print plain text even with --json.
            return OutputFailureCode(out, messages, ExitOk);
        }
        const TParsedArgs& global = line.global;
        // The environment's port and number are for the one unit a user
        // works on; a fleet takes its lines from its own options.
        const bool fleet = line.command == "fleet";
        // An option that is given counts even when its value is empty: with T3_PHONE set, "--phone
        // ''" still gives an empty number and so the unit's own cable. For fleet the environment
        // is skipped, but a --port written on the line is still read.
        ctx.port = global.Has("port") || fleet ? global.Value("port", "") : EnvOr("T3_PORT", "");
        ctx.phone =
            global.Has("phone") || fleet ? global.Value("phone", "") : EnvOr("T3_PHONE", "");
        ctx.verbose = global.Has("verbose");
        ctx.waitRegistration = !global.Has("no-wait-reg");
        // 0 is what remains when the option is absent, and the help describes that as waiting
        // until Ctrl+C; a value the user gives starts at 1, so the two cannot be confused.
        ctx.regTimeoutSec = global.IntValue("reg-timeout", 0, 1);
        if (global.Has("events-fd")) {
            const int fd = global.IntValue("events-fd", -1, 3);
            // F_GETFD changes nothing and fails when the number belongs to no open descriptor.
            // Asking now makes a wrong number a mistake in the command line, exit 2, before the
            // registry is made or the unit is called; later it would only show as lost events.
            if (fcntl(fd, F_GETFD) == -1)
                throw TUsageError("--events-fd " + std::to_string(fd) + " is not open");
            events = std::make_unique<TFdEvents>(fd);
            ctx.events = events.get();
        }
        ctx.registryUrl = global.Value("registry", "");
        ctx.noRegistry = global.Has("no-registry");
        // Needs registryUrl and noRegistry filled in, because the constructor chooses the registry
        // from them. An unusable --registry URL throws from here: `registry` then stays null, the
        // command never starts, and the Finish below is skipped.
        registry = std::make_unique<TCliRegistry>(ctx);
        ctx.registry = registry.get();
        ctx.command = command->name;
        // The step until the command reports a finer one; the report shows the last one reached,
        // and ErrorCode reads it to tell a port failure from a line failure.
        ctx.step = command->name;
        code = command->run(ctx, line.args);
    } catch (const TUsageError& e) {
        error = e.what();
        usage = true;
        ctx.step = "arguments";
        // A mistake in a command's own options still names the command.
        for (const std::string& a : args) {
            if (a == "--")
                break;
            for (const TCliCommand& c : CliCommands())
                if (!command && a == c.name)
                    command = &c;
        }
        messages << e.what() << '\n' << std::flush;
        // One line and where to read on, not the whole help.
        err << "Try 't3cli --help'.\n";
        code = ExitUsage;
    } catch (const EDeviceError& e) {
        error = e.what();
        messages << e.what() << '\n';
        code = ExitFailure;
    } catch (const TModemException& e) {
        error = e.what();
        messages << e.what() << '\n';
        code = ExitFailure;
    } catch (const std::exception& e) {
        error = e.what();
        messages << e.what() << '\n';
        code = ExitFailure;
    }
    // What the registry still has to write, and what it could not, before
    // the report: its messages belong to the command.
    if (registry)
        registry->Finish();
    // From here on the recording helpers find no registry and do nothing, so nothing can be queued
    // behind the Finish that has just waited for the rest.
    ctx.registry = nullptr;
    messages << std::flush;
    // A reader that went away is the shell's 141; any other failed write
    // (a full disk) is said, and is a failure of the command.
    bool outputFailed = false;
    // Runs once for the command's own output and, with --json, again for the report. It changes
    // `code` and `error` in place, so a failure found the first time is in the report.
    // `outputFailed` keeps the same failure from being said twice.
    auto checkOutput = [&] {
        const int why = OutputError(out);
        if (why == 0 || outputFailed)
            return;
        if (why == EPIPE) {
            // Only a success turns into 141; a command that had failed keeps its code. Nothing is
            // said and `outputFailed` stays false, so the report's error code is then
            // "output_closed" and not "output".
            if (code == ExitOk)
                code = ExitBrokenPipe;
            return;
        }
        outputFailed = true;
        // Replaces the command's own error text, because ErrorCode answers "output" once
        // `outputFailed` is set and the report's message has to match it. The earlier text is not
        // lost: it is still among the kept messages.
        error = std::string("cannot write output: ") + std::strerror(why);
        messages << error << '\n' << std::flush;
        if (code == ExitOk || code == ExitBrokenPipe)
            code = ExitNoMatch;
    };
    checkOutput();
    if (json) {
        // An ordered object, so the keys appear in the order they are set here, with "schema"
        // first and "messages" last, and not sorted by name.
        nlohmann::ordered_json report = nlohmann::ordered_json::object();
        report["schema"] = "t3cli/1";
        // JSON null, not an empty string, when no command was recognised, for example after a
        // mistake in the global options without any command name.
        report["command"] =
            command ? nlohmann::ordered_json(command->name) : nlohmann::ordered_json(nullptr);
        report["exit"] = code;
        if (code != ExitOk) {
            // The most exact text available: the exception's or the failed write's, then what the
            // command left in ctx.failure, then the last line said that was not empty. A command
            // may return a failure without any of them, and the sentence below then at least names
            // the exit code, for example "(exit 1)".
            std::string message = !error.empty()         ? error
                                  : !ctx.failure.empty() ? ctx.failure
                                                         : messageBuf.LastLine();
            if (message.empty())
                message = "the command did not succeed (exit " + std::to_string(code) + ")";
            report["error"] = {{"code", ErrorCode(code, usage, outputFailed, ctx.step)},
                               {"message", message},
                               {"step", ctx.step}};
        }
        // The command's results go to the top level, beside the fixed keys. A result named like a
        // key already set would replace its value, so commands have to keep clear of "schema",
        // "command", "exit" and "error"; "messages" is set afterwards and wins.
        for (auto& [key, value] : ctx.report.items())
            report[key] = value;
        report["messages"] = messageBuf.Lines();
        // Texts from the unit need not be UTF-8: a broken byte becomes U+FFFD.
        out << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << std::endl;
        // The report can itself fail to be written, which its own text cannot tell: it may say
        // "exit": 0 while a full disk makes the program end with 1. The returned code is the one
        // that counts.
        checkOutput();
    }
    return code;
}
