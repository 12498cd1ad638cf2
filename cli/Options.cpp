// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Options.h"

// CLI11's inlined string handling trips GCC's -Wnull-dereference analysis
// (a false positive inside the library); the rest of the file is clean.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

const std::vector<TOptionSpec>& GlobalOptions() {
    static const std::vector<TOptionSpec> options = {
        {"port", true, "port"}, {"phone", true},    {"no-wait-reg", false},
        {"reg-timeout", true},  {"verbose", false}, {"json", false},
        {"events-fd", true},    {"version", false}, {"registry", true},
        {"no-registry", false},
    };
    return options;
}

bool TParsedArgs::Has(const std::string& name) const {
    for (const auto& [option, value] : given)
        if (option == name)
            return true;
    return false;
}

std::string TParsedArgs::Value(const std::string& name, const std::string& fallback) const {
    std::string out = fallback;
    for (const auto& [option, value] : given)
        if (option == name)
            out = value;
    return out;
}

int TParsedArgs::IntValue(const std::string& name, int fallback, int min) const {
    if (!Has(name))
        return fallback;
    const std::string text = Value(name, "");
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < min || v > INT_MAX)
        throw TUsageError("--" + name + " needs a whole number from " + std::to_string(min) +
                          " up, not '" + text + "'");
    return static_cast<int>(v);
}

namespace {

const TOptionSpec* Find(const std::vector<TOptionSpec>& known, const std::string& name) {
    for (const TOptionSpec& s : known)
        if (name == s.name)
            return &s;
    return nullptr;
}

bool LooksLikeOption(const std::string& a) {
    return a.size() > 1 && a[0] == '-';
}

// Each option of `known` on `app`, values kept by CLI11 in the order given.
void AddOptions(CLI::App& app, const std::vector<TOptionSpec>& known) {
    for (const TOptionSpec& s : known) {
        const std::string name = std::string("--") + s.name;
        if (s.takesValue)
            app.add_option(name)
                ->expected(1)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->allow_extra_args(false);
        else
            app.add_flag(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
}

// What CLI11 took for `app`, in the order given.
std::vector<std::pair<std::string, std::string>> Given(const CLI::App& app) {
    std::vector<std::pair<std::string, std::string>> out;
    std::map<const CLI::Option*, std::size_t> taken;
    for (const CLI::Option* o : app.parse_order()) {
        if (o->get_positional())
            continue;
        std::string name = o->get_name();  // "--name"
        name.erase(0, 2);
        std::string value;
        if (o->get_items_expected_max() > 0) {
            const auto& results = o->results();
            std::size_t& k = taken[o];
            if (k < results.size())
                value = results[k];
            ++k;
        }
        out.emplace_back(name, value);
    }
    return out;
}

// The checks CLI11 does not make: a flag given a value, and a value that
// looks like an option (a forgotten value would otherwise swallow the next
// option, and "gps-save --out --foo" would write a file named "--foo").
void CheckTokens(const std::vector<std::string>& tokens, const std::vector<TOptionSpec>& known) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t.rfind("--", 0) != 0)
            continue;
        const auto eq = t.find('=');
        const std::string name = t.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const TOptionSpec* option = Find(known, name);
        if (!option)
            continue;
        if (!option->takesValue && eq != std::string::npos)
            throw TUsageError("--" + name + " takes no value");
        if (option->takesValue && eq == std::string::npos && i + 1 < tokens.size() &&
            LooksLikeOption(tokens[i + 1]))
            throw TUsageError("--" + name + " needs a value, not the option '" + tokens[i + 1] +
                              "' (--" + name + "=" + tokens[i + 1] + " if it is the value)");
        if (option->takesValue && eq == std::string::npos)
            ++i;
    }
}

std::string UsageText(const CLI::ParseError& e) {
    const std::string what = e.what();
    // "--port: 1 required TEXT missing"
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.rfind("--", 0) == 0) {
        const auto colon = what.find(':');
        if (colon != std::string::npos)
            return what.substr(0, colon) + " needs a value";
    }
    return what;
}

// The leftovers CLI11 collected: unknown options, arguments where none go.
void RefuseExtras(const std::vector<std::string>& extras, const std::string& command,
                  int maxArguments) {
    if (extras.empty())
        return;
    const std::string& a = extras.front();
    const std::string who = command.empty() ? "" : command + ": ";
    if (LooksLikeOption(a))
        throw TUsageError(who + "unknown option " + a.substr(0, a.find('=')));
    if (command.empty())
        throw TUsageError("unknown command '" + a + "'");
    if (maxArguments == 0)
        throw TUsageError(command + " takes no arguments, not '" + a + "'");
    throw TUsageError(command + " takes at most " + std::to_string(maxArguments) +
                      (maxArguments == 1 ? " argument" : " arguments") + ", not also '" + a + "'");
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, TCommandSyntax>>& commands) {
    // "--" ends the options: what follows goes to the command as arguments.
    // CLI11 would hand it on only in some positions, so it is split off here.
    std::vector<std::string> before = args;
    std::vector<std::string> after;
    bool dashes = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            before.assign(args.begin(), args.begin() + static_cast<long>(i));
            after.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            dashes = true;
            break;
        }
    }

    CLI::App app{"t3cli", "t3cli"};
    app.set_help_flag("-h,--help");
    app.allow_extras();
    app.require_subcommand(0, 1);
    AddOptions(app, GlobalOptions());
    struct TSub {
        CLI::App* app;
        std::vector<std::string> arguments;
    };
    std::vector<std::unique_ptr<TSub>> subs;
    for (const auto& [name, syntax] : commands) {
        auto sub = std::make_unique<TSub>();
        sub->app = app.add_subcommand(name);
        sub->app->set_help_flag();
        sub->app->fallthrough();
        sub->app->allow_extras();
        AddOptions(*sub->app, syntax.options);
        if (syntax.maxArguments != 0)
            sub->app->add_option("arguments", sub->arguments)->expected(0, -1);
        if (syntax.restIsCommand)
            sub->app->positionals_at_end();
        subs.push_back(std::move(sub));
    }

    // Checked before CLI11 sees them, which would otherwise complain about
    // the option after the one whose value is missing. The command is not
    // known yet: every command's options count, but a name that is a flag
    // in one and takes a value in another is left to the check below.
    {
        std::vector<TOptionSpec> all = GlobalOptions();
        for (const auto& [name, syntax] : commands)
            for (const TOptionSpec& o : syntax.options) {
                const TOptionSpec* known = Find(all, o.name);
                if (!known)
                    all.push_back(o);
                else if (known->takesValue != o.takesValue)
                    all.erase(all.begin() + (known - all.data()));
            }
        CheckTokens(before, all);
    }

    TCommandLine out;
    std::vector<const char*> argv{"t3cli"};
    for (const std::string& a : before)
        argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        out.help = true;
    } catch (const CLI::ParseError& e) {
        throw TUsageError(UsageText(e));
    }
    const TCommandSyntax* syntax = nullptr;
    TSub* chosen = nullptr;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (subs[i]->app->parsed()) {
            out.command = commands[i].first;
            syntax = &commands[i].second;
            chosen = subs[i].get();
        }
    if (out.help)
        return out;

    out.global.given = Given(app);
    out.version = out.global.Has("version");
    std::vector<TOptionSpec> known = GlobalOptions();
    if (syntax) {
        known.insert(known.end(), syntax->options.begin(), syntax->options.end());
        out.args.given = Given(*chosen->app);
        out.args.positionals = chosen->arguments;
    }
    if (out.version)
        return out;
    CheckTokens(before, known);
    std::vector<std::string> extras = app.remaining();
    if (chosen) {
        const auto more = chosen->app->remaining();
        extras.insert(extras.end(), more.begin(), more.end());
    }
    // An unknown option before the command is the tool's, not the command's.
    if (!extras.empty() && LooksLikeOption(extras.front()) && syntax) {
        const auto option = std::find(before.begin(), before.end(), extras.front());
        const auto name = std::find(before.begin(), before.end(), out.command);
        if (option < name)
            RefuseExtras(extras, "", 0);
    }
    RefuseExtras(extras, out.command, syntax ? syntax->maxArguments : 0);
    if (!syntax) {
        if (dashes && !after.empty())
            throw TUsageError("no command given before '--'");
        throw TUsageError("no command given");
    }
    out.args.positionals.insert(out.args.positionals.end(), after.begin(), after.end());
    // A fleet's inner command keeps its "--".
    if (syntax->restIsCommand && dashes) {
        out.args.positionals.insert(out.args.positionals.end() - static_cast<long>(after.size()),
                                    "--");
    }
    if (syntax->maxArguments >= 0 &&
        out.args.positionals.size() > static_cast<std::size_t>(syntax->maxArguments))
        RefuseExtras({out.args.positionals[static_cast<std::size_t>(syntax->maxArguments)]},
                     out.command, syntax->maxArguments);
    return out;
}

TParsedArgs ParseCommandArgs(const std::string& command, const TCommandSyntax& syntax,
                             const std::vector<std::string>& args) {
    const std::vector<std::pair<std::string, TCommandSyntax>> one = {{command, syntax}};
    std::vector<std::string> line{command};
    line.insert(line.end(), args.begin(), args.end());
    // Global options are not this command's: checked as unknown.
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (a.rfind("--", 0) == 0 && Find(GlobalOptions(), a.substr(2, a.find('=') - 2)) &&
            !Find(syntax.options, a.substr(2, a.find('=') - 2)))
            throw TUsageError(command + ": " + a.substr(0, a.find('=')) +
                              " is an option of t3cli, not of " + command);
        if (a == "-h" || a == "--help")
            throw TUsageError(command + ": " + a + " is not for here");
    }
    TCommandLine parsed = ParseCommandLine(line, one);
    return parsed.args;
}
