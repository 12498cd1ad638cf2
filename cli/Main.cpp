/*
 * Takes one t3cli command line from its argument list to an exit code. CliMain answers --help at
 * once, settles whether JSON is wanted, parses the options before the command word, looks the word
 * up in the command table and runs the entry with a context and the arguments that follow. The
 * usage text is built from the same table. Exceptions caught on the way become a message and an
 * exit code; then the registry is finished and, with --json, one report is assembled from the
 * code, the error, the command's own values and the message lines kept by the tee.
 */
#include <fcntl.h>

#include <exception>
#include <memory>
#include <streambuf>

#include "cli/CliEvents.h"
#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SessionRunner.h"
#include "link/ModemWorker.h"
#include "link/XComErr.h"

// Each entry holds the command's name, the synopsis shown after it, its help text and the function
// that runs it. Adding an entry here makes a command both runnable and documented, since the
// lookup in CliMain and PrintUsage walk this same table. WantsJson names "units" and "unit" by
// itself, so renaming either of those means changing it there too.
const std::vector<TCliCommand>& CliCommands() {
    // A function-local static is built on the first call and then stays put until the program
    // ends, so callers may keep pointers to its entries, as CliMain does. It also spares other
    // source files from depending on the order in which global objects are initialised. The order
    // of the entries is the order of the help.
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
        {"read", "PAGE... | all [--show-secrets] [--points-interval] [--out FILE.ini]",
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
         RunDiffCommand},
        {"flags", "[--reset]",
         "      Reads the event flags and prints the flags page's indicators\n"
         "      (formFlags.shs1=clLime for a raised flag, clWhite otherwise; sh,\n"
         "      the battery, for units newer than build 26). With --reset the\n"
         "      flags are then cleared in the unit.\n",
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
         RunHistoryCommand},
        {"erase-history", "--yes",
         "      Erases the unit's whole history memory. Refuses without --yes.\n",
         RunEraseHistoryCommand},
        {"nspoint", "[HEX]",
         "      Without HEX prints the pointer of history not yet transmitted;\n"
         "      with HEX (one to four hex digits) sets it.\n",
         RunNspointCommand},
        {"gps-save", "FILE",
         "      Copies the GPS receiver's almanac and ephemeris into FILE (the\n"
         "      GPS page's file format). Exit 1 when any of it is missing.\n",
         RunGpsSaveCommand},
        {"gps-load", "FILE",
         "      Loads almanac and ephemeris from FILE into the GPS receiver, with\n"
         "      this computer's time. Exit 1 unless both were loaded.\n",
         RunGpsLoadCommand},
        {"gps-info", "FILE [--now DATE]",
         "      Without a port: what an almanac and ephemeris file holds, as the GPS\n"
         "      page shows it before a load: when it was saved, the almanac's GPS\n"
         "      week and reference time, its age in days, how many satellites it\n"
         "      holds and how many are healthy, the ephemeris satellites and the\n"
         "      age in hours. Weeks modulo 1024 are resolved against the file's\n"
         "      date. Ages count to now, or to DATE (YYYY-MM-DD[THH:MM[:SS]], UTC).\n"
         "      Exit 0 when it is fit to load, 1 when the almanac is older than 30\n"
         "      days, has fewer than 24 healthy satellites or is missing, or the\n"
         "      file does not read.\n",
         RunGpsInfoCommand},
        {"sleep-mode", "00|0F|FF|F0",
         "      Sets the unit's sleep mode as the events page's buttons do: 00\n"
         "      \"Дежурный режим\", 0F \"Спящий режим с постоянной фиксацией\",\n"
         "      FF \"Спящий режим без постоянной фиксации\" (the unit is then out\n"
         "      of reach for its GPRS period), F0 \"Дежурный режим без постоянной\n"
         "      фиксации\". Units newer than build 57 only.\n",
         RunSleepModeCommand},
        {"flash", "--yes [--image FILE.hex] [--redial N] [--allow-stand-in]",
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
         RunFlashCommand},
        {"units", "[--json]",
         "      Lists the units the registry knows, the one serviced last first:\n"
         "      IMEI, object number, firmware version, the last session's start\n"
         "      (local time) and how it ended. Needs no --port.\n",
         RunUnitsCommand},
        {"unit", "IMEI [--json] | IMEI --config [--at TIME] [--out FILE.ini] [--show-secrets]",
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
         RunFleetCommand},
    };
    // Returned by reference: a copy would leave CliMain's pointer to the chosen entry dangling
    // once the loop that found it is over.
    return commands;
}

namespace {

// The stream is a parameter because the text goes to standard output when --help asks for it and
// to standard error after a mistake in the command line.
void PrintUsage(std::ostream& s) {
    s << "Usage: t3cli --port DEVICE [--phone NUMBER] [--no-wait-reg] [--reg-timeout SEC]\n"
         "             [--verbose] [--json] [--registry URL | --no-registry]\n"
         "             COMMAND [ARGUMENTS]\n"
         "       t3cli [--no-wait-reg] [--reg-timeout SEC] [--json]\n"
         "             [--registry URL | --no-registry] fleet LINES... COMMAND [ARGUMENTS]\n"
         "       t3cli --help\n"
         "\n"
         "Commands:\n";
    // The help text follows the synopsis line directly and nothing is added after it, so each help
    // text has to end with its own newline or the next command would start on the same line. A
    // synopsis of several lines must bring its own indentation for the second line on, as those of
    // write and diff do.
    for (const TCliCommand& c : CliCommands())
        s << "  " << c.name << ' ' << c.synopsis << '\n' << c.help;
    // The options and exit codes are written out by hand here. Unlike the commands they are not
    // taken from a table, so a change to GlobalOptions or to an exit code has to be repeated in
    // this text.
    s << "\n"
         "Options:\n"
         "  --port DEVICE  the serial device: a path (/dev/ttyUSB0) or a name under\n"
         "                 /dev (ttyUSB0); the device is opened for this program alone\n"
         "  --phone NUMBER dial the unit through the GSM modem on DEVICE (every\n"
         "                 command but at);\n"
         "                 without it DEVICE is the unit's own cable\n"
         "  --no-wait-reg  dial without waiting for GSM network registration\n"
         "  --reg-timeout SEC  give up the registration wait after SEC seconds\n"
         "                 (default: wait until Ctrl+C)\n"
         "  --verbose      write every line of the exchange log (#Modem<-:, @Modem->:,\n"
         "                 SetRTS, ClrRTS) to standard error, one per line, with a\n"
         "                 time stamp; CR and LF show as \\r and \\n\n"
         "  --json         print one JSON document on standard output instead of the\n"
         "                 command's lines, also when it fails (the shapes are in the\n"
         "                 README); messages still go to standard error too\n"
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
         "  --help         show this text\n"
         "\n"
         "Exit status:\n"
         "  0  done, the expected answer came\n"
         "  1  the expected answer did not come\n"
         "  2  a mistake in the command line (this text follows the message), or a\n"
         "     settings file that write or diff refuses (nothing was sent)\n"
         "  3  the port or the modem failed; the message is on standard error\n"
         "  4  write: a parameter was not written, or reads back otherwise; fleet: a\n"
         "     unit did not succeed\n"
         "  130  interrupted (Ctrl+C; 129 a closed terminal, 143 SIGTERM); the cable\n"
         "       session or the GSM call is still closed first\n"
         "  141  standard output was closed (for example by \"| head\"); the session\n"
         "       is still closed first\n";
}

}  // namespace

namespace {

// Standard error as it is, with each line also kept for the report of --json.
class TLineTee : public std::streambuf {
  public:
    // The target buffer is borrowed, not owned, and must outlive the tee. No put area is set up,
    // so nothing is held back here: each character written reaches overflow or xsputn at once, and
    // what is kept never lags behind what was passed on.
    explicit TLineTee(std::streambuf* to) : to_(to) {}
    // Gives a copy, so the tee can go on collecting afterwards.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out = lines_;
        // Text after the last newline counts as a line too. After "a\nb" the finished lines are
        // {"a"} and the pending text is "b", so the result is {"a", "b"}; after "a\nb\n" the
        // pending text is empty and the result is the same, without an empty entry at the end.
        if (!line_.empty())
            out.push_back(line_);
        return out;
    }

  protected:
    // With no put area, this is where single characters arrive, for example from the '\n' that
    // ends a message.
    int_type overflow(int_type ch) override {
        // Being called with eof means there is no character to write. Something other than eof
        // must come back, because the stream takes eof as a failure and would set its bad bit.
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        // Kept before it is passed on, so the report has the text even when standard error cannot
        // be written.
        Keep(traits_type::to_char_type(ch));
        return to_->sputc(traits_type::to_char_type(ch));
    }
    // Strings arrive here as a block. The target gets them in one call instead of one call per
    // character, while the kept copy is still built character by character to find the line ends.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i)
            Keep(s[i]);
        // The count is the target's own, so a short write is noticed by the stream just as it
        // would be without the tee. The kept lines hold all n characters in either case.
        return to_->sputn(s, n);
    }
    // Passes a flush on to the real buffer. Without it std::flush on the tee's stream would do
    // nothing, as the default sync has no effect.
    int sync() override { return to_->pubsync(); }

  private:
    // Splits at '\n' only and drops that character. Two newlines in a row give an empty string for
    // the blank line, and a '\r' before the newline stays in the text.
    void Keep(char ch) {
        if (ch == '\n') {
            lines_.push_back(line_);
            line_.clear();
        } else {
            line_ += ch;
        }
    }
    std::streambuf* to_;
    // The line still being written: the characters since the last newline.
    std::string line_;
    // Finished lines, oldest first. They are held until the tee is destroyed, so their number
    // grows with the messages of the run.
    std::vector<std::string> lines_;
};

// The options accepted before the command word, each with whether it takes a value. Both the real
// parse and WantsJson rely on that flag: if it were wrong for an option, WantsJson would take the
// option's value for the command word, or skip an argument that is not a value.
const std::vector<TOptionSpec> GlobalOptions = {
    {"port", true},         {"verbose", false},    {"phone", true},
    {"no-wait-reg", false}, {"reg-timeout", true}, {"json", false},
    {"events-fd", true},    {"registry", true},    {"no-registry", false}};

// --json among the options before the command (known before they are
// parsed, so that a mistake in them is reported as JSON too), or among the
// arguments of the registry's commands, which take it there too.
bool WantsJson(const std::vector<std::string>& args) {
    // A light scan that throws nothing and reports nothing: an unknown option is stepped over, and
    // the real parse in CliMain deals with it later. If the arguments run out before a command
    // word, the loop ends and the answer is false.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json")
            return true;
        // Has to be tested before the prefix check below, which "--" would pass as if it were an
        // option.
        if (a == "--")
            return false;
        // The first argument that does not begin with "--" is taken as the command word, and the
        // scan of the options ends there. For "info --json" the answer is therefore false, since
        // the option comes after a command that is not one of the registry's.
        if (a.rfind("--", 0) != 0) {
            if (a != "units" && a != "unit")
                return false;
            // For these two commands the search goes on behind the command word, up to a "--".
            // "units --json" gives true, "unit 123 -- --json" gives false.
            for (std::size_t j = i + 1; j < args.size() && args[j] != "--"; ++j)
                if (args[j] == "--json")
                    return true;
            return false;
        }
        // Steps over the value of an option written as two arguments. In "--port --json info" the
        // "--json" is the value of --port, so it is skipped, "info" ends the scan and the answer
        // is false. The form "--port=X" does not equal the bare name and skips nothing, as its
        // value is in the same argument. The reference a keeps naming the option while i moves on.
        for (const TOptionSpec& o : GlobalOptions)
            if (o.takesValue && a == std::string("--") + o.name)
                ++i;
    }
    return false;
}

}  // namespace

// The arguments start with the first one after the program's name, as parsing begins at index 0.
// Results go to out and messages to err. The exit code is returned rather than passed to exit(),
// so the objects below are destroyed in the normal way.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looks through the whole line up to "--", including what follows the command word, so
    // "--help" wins over any mistake elsewhere. It returns before the context or the registry
    // exists, and prints plain text even when --json is given.
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (a == "--help") {
            PrintUsage(out);
            return ExitOk;
        }
    }
    // Settled outside the try block, because a failure in the parse itself must already go through
    // the tee and end in a report.
    const bool json = WantsJson(args);
    // Built in either case but only written to with --json. It wraps the buffer of err without
    // replacing it, so text sent directly to err still comes out and is merely not kept.
    TLineTee tee(err.rdbuf());
    std::ostream teeErr(&tee);
    // All messages of the run go through this one stream. With --json it is the tee, so a line
    // reaches standard error and the report alike; otherwise it is err itself.
    std::ostream& messages = json ? teeErr : err;
    // The context is shared by everything that follows: options are stored in it, the registry and
    // the command are given it, and the report is read from it at the end. It must therefore
    // outlive them, which its place before them ensures, as locals are destroyed in reverse order.
    TCliContext ctx{"", false, out, messages};
    ctx.json = json;
    // Progress is pointed at err directly, past the tee, so that what is written through it does
    // not fill the "messages" of the report.
    if (json)
        ctx.progress = &err;
    // Declared outside the try block because the report needs it after a failure. It stays null
    // when the run fails before a command is recognised.
    const TCliCommand* command = nullptr;
    // Owned here, while the context has only a plain pointer to it. Being declared before the
    // registry, it is destroyed after it.
    std::unique_ptr<TFdEvents> events;
    int code = ExitOk;
    // Holds a copy of the exception's text, since the exception is gone once its handler ends.
    // Empty means nothing was thrown, and the report then has no "error" key.
    std::string error;
    std::unique_ptr<TCliRegistry> registry;
    try {
        size_t next = 0;
        // Only the options before the command are parsed here. Afterwards next is the index of the
        // command word: with "--port ttyUSB0 nspoint 1A2B" it is 2.
        const TParsedArgs global = ParseArgs(args, 0, GlobalOptions, true, &next);
        // Covers an empty command line as well as one that holds only options. Without this check
        // args[next] below would read past the end.
        if (next >= args.size())
            throw TUsageError("no command given");
        // The whole table is searched without stopping at a match, so if two entries had the same
        // name the later one would run. Names must match exactly, letter case included.
        for (const TCliCommand& c : CliCommands())
            if (args[next] == c.name)
                command = &c;
        if (!command)
            throw TUsageError("unknown command '" + args[next] + "'");
        ctx.port = global.Value("port", "");
        ctx.verbose = global.Has("verbose");
        ctx.phone = global.Value("phone", "");
        ctx.waitRegistration = !global.Has("no-wait-reg");
        // The lower limit of 1 applies only to a value that was given, so 0 can only mean that the
        // option is absent. "--reg-timeout 0" is refused as a usage error.
        ctx.regTimeoutSec = global.IntValue("reg-timeout", 0, 1);
        if (global.Has("events-fd")) {
            // The lower limit of 3 keeps the event lines away from standard input, output and
            // error. The fallback of -1 is not reached, as the option is known to be present.
            const int fd = global.IntValue("events-fd", -1, 3);
            // F_GETFD changes nothing and fails for a descriptor that is not open. A wrong number
            // is thus refused as a usage error before the command runs; whether the descriptor can
            // be written is not tested here.
            if (fcntl(fd, F_GETFD) == -1)
                throw TUsageError("--events-fd " + std::to_string(fd) + " is not open");
            events = std::make_unique<TFdEvents>(fd);
            ctx.events = events.get();
        }
        ctx.registryUrl = global.Value("registry", "");
        ctx.noRegistry = global.Has("no-registry");
        // Created only after the context has its options, including the registry settings just
        // above, because it is built from that context. A usage error raised earlier leaves the
        // pointer null, hence the test before Finish.
        registry = std::make_unique<TCliRegistry>(ctx);
        ctx.registry = registry.get();
        // The command gets what stands behind its own name. With "--port ttyUSB0 nspoint 1A2B" and
        // next = 2 the copy starts at index 3 and holds just "1A2B"; when the command word is the
        // last argument, the range is empty.
        code = command->run(
            ctx, std::vector<std::string>(args.begin() + static_cast<long>(next) + 1, args.end()));
    } catch (const TUsageError& e) {
        // From here the run still goes on to the end of the function: with --json even a mistyped
        // command line yields a report on standard output, with the error text and ExitUsage in
        // it.
        error = e.what();
        messages << "t3cli: " << e.what() << '\n';
        // The summary is for a reader, not for the report.
        err << '\n';
        PrintUsage(err);
        code = ExitUsage;
    } catch (const EDeviceError& e) {
        error = e.what();
        messages << "t3cli: " << e.what() << '\n';
        code = ExitFailure;
    } catch (const TModemException& e) {
        error = e.what();
        messages << "t3cli: " << e.what() << '\n';
        code = ExitFailure;
    } catch (const std::exception& e) {
        // The general handler has to stay last. Handlers are tried in order and the first that
        // fits is taken, so placed higher it would also catch the derived types that have handlers
        // of their own.
        error = e.what();
        messages << "t3cli: " << e.what() << '\n';
        code = ExitFailure;
    }
    // What the registry still has to write, and what it could not, before
    // the report: its messages belong to the command.
    if (registry)
        registry->Finish();
    // The registry object itself lives until the function returns, but its work is done; clearing
    // the pointer keeps the context from offering it any longer.
    ctx.registry = nullptr;
    if (json) {
        // Pushes the messages out through the tee to standard error before the document is
        // printed, so the two appear in that order when both go to the same terminal.
        messages << std::flush;
        nlohmann::ordered_json report = nlohmann::ordered_json::object();
        // Null when no command was recognised, for example after a misspelt name. Both branches
        // are wrapped in the JSON type because the conditional operator needs a common type.
        report["command"] =
            command ? nlohmann::ordered_json(command->name) : nlohmann::ordered_json(nullptr);
        // This is the code as it stands after the command; the check for a broken output further
        // down comes too late to be shown here.
        report["exit"] = code;
        if (!error.empty())
            report["error"] = error;
        // The command's own values are put beside the general keys, not nested below them: nspoint
        // with a HEX adds "pointer" and "set" after "exit". A key named like one already present
        // replaces its value, so commands should not use "command", "exit" or "error" for
        // something else.
        for (auto& [key, value] : ctx.report.items())
            report[key] = value;
        // Read last, so it includes what the registry wrote while finishing. It would also replace
        // a "messages" value set by the command.
        report["messages"] = tee.Lines();
        // Texts from the unit need not be UTF-8: a broken byte becomes U+FFFD.
        out << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << std::endl;
        // The std::endl above flushes, so a failed write shows in the stream's state by now. Only
        // a success is turned into ExitBrokenPipe; a failure keeps its own code, which tells the
        // caller more.
        if (code == ExitOk && !out.good())
            code = ExitBrokenPipe;
    }
    return code;
}
