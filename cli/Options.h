#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A mistake in the command line; the tool prints the message and the usage.
class TUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TOptionSpec {
    const char* name;  // without the leading "--"
    bool takesValue;
};

// What one stretch of the command line held.
struct TParsedArgs {
    std::map<std::string, std::string> options;  // flags map to ""
    std::vector<std::string> positionals;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Value(const std::string& name, const std::string& fallback) const;
    // A whole number from `min` up; anything else is a usage error.
    int IntValue(const std::string& name, int fallback, int min) const;
};

// Parses args[first..] against `specs`. Accepts "--name value" and
// "--name=value"; "--" ends the options. With `stopAtPositional` parsing stops
// at the first positional and `next` tells where it is.
TParsedArgs ParseArgs(const std::vector<std::string>& args, size_t first,
                      const std::vector<TOptionSpec>& specs, bool stopAtPositional, size_t* next);
