// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// How the last read or write of settings ended (one page, or all of them):
// what the front ends tell the user. The window shows its message box, t3cli
// prints the message and builds its report on it.
struct TSettingsOutcome {
    enum class TEnd {
        None,       // no read or write of settings has run
        Finished,   // every page was read or written
        Cancelled,  // the front end's cancel, between two exchanges; the session goes on
        Failed,     // an error ended it (Reason); so does the session
        Stopped,    // the session was ended under it (Disconnect, closing)
    };
    bool Write = false;
    bool All = false;  // read all or write all, not one page
    TEnd End = TEnd::None;
    // What ended a failed command, in the words of its message ("Блок не
    // отвечает", the modem engine's message, the port's error).
    std::string Reason;
    bool LineFailure = false;  // the line failed (modem engine, port, lost unit)
    // The pages the command reads or writes something on, as component
    // names in the order taken: those done to their end, and those not (the
    // one it ended on first, then those not reached).
    std::vector<std::string> Done;
    std::vector<std::string> NotDone;
};

// The message box that ends the command: "Чтение настроек завершено" after
// read all, what ended it and which pages were done after a cancel or a
// failure; empty when there is none (one page done, a stopped session).
std::string SettingsOutcomeMessage(const TSettingsOutcome& outcome);

// A page's caption as the page tree shows it ("Общие"); the component name
// for a page it does not know.
std::string PageCaption(const std::string& page);
