// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PageSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

// Runs page operations through the runner and collects what they post in output_. Both Connect and
// Run flush the runner before they return, so output_ is complete by then. output_ is declared
// before runner_ and so outlives it, which the callback set here needs.
TPageSession::TPageSession(TCliContext& ctx, bool showSecrets, TSessionPages* pages)
    : output_(showSecrets), runner_(ctx, pages) {
    runner_.OnElement([this](const TOutElement& e) { output_.Take(e); });
}

int TPageSession::Connect() {
    const int code = runner_.Connect();
    // What the connection sequence showed is not the pages' output.
    runner_.Flush();
    // Done on failure too, so the collector starts empty either way.
    output_.Clear();
    return code;
}

int TPageSession::Run(const TPageSnapshot& values, const std::function<void(TController&)>& fn,
                      const std::function<void()>& whileWaiting) {
    const int code = runner_.RunOnWorker(
        [&](TController& c) {
            // Both calls come before fn so that it works with these values.
            c.SetSnapshot(values);
            c.AdoptSnapshot();
            fn(c);
        },
        whileWaiting);
    runner_.Flush();
    return code;
}

std::string FourHexDigits(const std::string& text) {
    if (text.empty() || text.size() > 4)
        return {};
    // Pads on the left: "7a" becomes "007A".
    std::string out(4 - text.size(), '0');
    for (char ch : text) {
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return {};
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string CannotWrite(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return file + " is a folder";
    const auto slash = file.rfind('/');
    // The folder part: "a" gives ".", "/a" gives "/", "/x/a" gives "/x".
    const std::string dir =
        slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write in " + dir + ": " + std::strerror(errno);
    return {};
}
