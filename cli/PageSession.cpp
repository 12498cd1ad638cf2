#include "cli/PageSession.h"

#include <cctype>

TPageSession::TPageSession(TCliContext& ctx, bool showSecrets)
    : output_(showSecrets), runner_(ctx) {
    runner_.OnElement([this](const TOutElement& e) { output_.Take(e); });
}

int TPageSession::Connect() {
    const int code = runner_.Connect();
    // What the connection sequence showed is not the pages' output.
    runner_.Flush();
    output_.Clear();
    return code;
}

int TPageSession::Run(const TPageSnapshot& values, const std::function<void(TController&)>& fn,
                      const std::function<void()>& whileWaiting) {
    const int code = runner_.RunOnWorker(
        [&](TController& c) {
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
    std::string out(4 - text.size(), '0');
    for (char ch : text) {
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return {};
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return out;
}
