#include "cli/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

std::string TParsedArgs::Value(const std::string& name, const std::string& fallback) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

int TParsedArgs::IntValue(const std::string& name, int fallback, int min) const {
    auto it = options.find(name);
    if (it == options.end())
        return fallback;
    const std::string& text = it->second;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < min || v > INT_MAX)
        throw TUsageError("--" + name + " needs a whole number from " + std::to_string(min) +
                          " up, not '" + text + "'");
    return static_cast<int>(v);
}

TParsedArgs ParseArgs(const std::vector<std::string>& args, size_t first,
                      const std::vector<TOptionSpec>& specs, bool stopAtPositional, size_t* next) {
    TParsedArgs out;
    size_t i = first;
    bool optionsEnded = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            if (stopAtPositional)
                break;
            out.positionals.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a.substr(2);
        std::string value;
        const size_t eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        const TOptionSpec* option = nullptr;
        for (const TOptionSpec& s : specs)
            if (name == s.name)
                option = &s;
        if (!option)
            throw TUsageError("unknown option --" + name);
        if (option->takesValue && !inlineValue) {
            if (i + 1 >= args.size())
                throw TUsageError("--" + name + " needs a value");
            value = args[++i];
        } else if (!option->takesValue && inlineValue) {
            throw TUsageError("--" + name + " takes no value");
        }
        out.options[name] = value;
    }
    if (next)
        *next = i;
    return out;
}
