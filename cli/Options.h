// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of t3cli, parsed with CLI11: global options before or
// after the command, "--opt value" and "--opt=value", "--" before arguments
// that look like options, -h/--help for the tool and for each command.
//
// Adding a command: write its Run*Command (Commands.h), then give it one
// entry in the table of Main.cpp with its synopsis, help text, options
// (TOptionSpec: name, whether it takes a value, and the value's kind for
// completion) and the most arguments it takes. The parser, `t3cli COMMAND
// --help`, the usage errors and the completion script's list of options
// (`t3cli --complete-words`) all follow from that entry. A global option is
// one more entry of GlobalOptions() in Options.cpp and a field of
// TCliContext that CliMain fills.

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A mistake in the command line; the tool prints the message, one line.
class TUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TOptionSpec {
    const char* name;  // without the leading "--"
    bool takesValue;
    // What the value is, for completion: "file", "dir", "port", "ports" (a
    // comma-separated list), "page", "sleep", "command" (fleet's inner
    // command) or nullptr for anything else.
    const char* completes = nullptr;
};

// What one command line (or one command's part of it) held.
struct TParsedArgs {
    // Every option in the order given; flags have an empty value.
    std::vector<std::pair<std::string, std::string>> given;
    std::vector<std::string> positionals;

    bool Has(const std::string& name) const;
    // The last value given for `name`, else `fallback`.
    std::string Value(const std::string& name, const std::string& fallback) const;
    // A whole number from `min` up; anything else is a usage error.
    int IntValue(const std::string& name, int fallback, int min) const;
};

// One command's syntax: its options and how many arguments it takes
// (-1: any number; `restIsCommand`: from the first argument on, everything
// belongs to an inner command, as with fleet).
struct TCommandSyntax {
    std::vector<TOptionSpec> options;
    int maxArguments = 0;
    bool restIsCommand = false;
    // What the arguments are, for completion (as TOptionSpec::completes).
    const char* completes = nullptr;
};

// The options of t3cli that every command takes.
const std::vector<TOptionSpec>& GlobalOptions();

struct TCommandLine {
    bool help = false;     // -h/--help: for `command` when one was named
    bool version = false;  // --version
    std::string command;   // empty when none was named
    TParsedArgs global;
    TParsedArgs args;  // the command's own
};

// Parses a whole command line against the global options and `commands`
// (name and syntax). Throws TUsageError for a mistake.
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, TCommandSyntax>>& commands);

// Parses one command's own arguments (no global options), as fleet does for
// the command it runs on every unit. Throws TUsageError.
TParsedArgs ParseCommandArgs(const std::string& command, const TCommandSyntax& syntax,
                             const std::vector<std::string>& args);
