// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliEvents.h"

#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "fleet/UnitJob.h"

namespace {

// Turns what a command reports into one JSON object a line, and reads such a line back into a
// TUnitEvent. Status, Connected and Step each build an object, Line serializes it with its
// newline, and Send writes it out. ParseCliEvent is the reverse: it accepts the same three kinds
// and fills absent fields with an empty text or -1.
std::string Line(const nlohmann::ordered_json& event) {
    // Texts from the unit need not be UTF-8: a broken byte becomes U+FFFD.
    return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

void TFdEvents::Send(const std::string& line) {
    // Held for the whole line, since write may take it in several pieces and another thread's
    // event must not land between them.
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < line.size()) {
        const ssize_t n = write(fd_, line.data() + sent, line.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        // Giving up sets fd_ to -1, so the loop above is skipped for each later event. The
        // descriptor itself is not closed here.
        if (n <= 0) {
            fd_ = -1;
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

void TFdEvents::Status(const std::string& text) {
    Send(Line({{"event", "status"}, {"text", text}}));
}

void TFdEvents::Connected(const std::string& imei, const std::string& version) {
    Send(Line({{"event", "connected"}, {"imei", imei}, {"version", version}}));
}

void TFdEvents::Step(const std::string& text, long done, long total, long secondsLeft) {
    nlohmann::ordered_json e = {{"event", "step"}, {"text", text}};
    // A total of 0 is left out like an unknown one; the reader then gets -1 for both numbers.
    if (done >= 0 && total > 0) {
        e["done"] = done;
        e["total"] = total;
    }
    if (secondsLeft >= 0)
        e["left"] = secondsLeft;
    Send(Line(e));
}

bool ParseCliEvent(const std::string& line, TUnitEvent& event) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested below.
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object() || !e.contains("event") || !e["event"].is_string())
        return false;
    auto text = [&](const char* key) {
        const auto it = e.find(key);
        return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // A missing or non-integer number becomes -1, the value Step takes for "not known".
    auto number = [&](const char* key) {
        const auto it = e.find(key);
        return it != e.end() && it->is_number_integer() ? it->get<long>() : -1L;
    };
    const std::string kind = e["event"].get<std::string>();
    // Clears what an earlier line left in the caller's event; an unknown kind therefore returns
    // false with the event already reset.
    event = TUnitEvent{};
    if (kind == "status") {
        event.kind = TUnitEvent::TKind::Status;
    } else if (kind == "connected") {
        event.kind = TUnitEvent::TKind::Connected;
        event.imei = text("imei");
        event.version = text("version");
    } else if (kind == "step") {
        event.kind = TUnitEvent::TKind::Step;
        event.done = number("done");
        event.total = number("total");
        event.secondsLeft = number("left");
    } else {
        return false;
    }
    event.text = text("text");
    return true;
}
