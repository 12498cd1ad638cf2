// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

class TController;
class TPageSnapshot;

// Where a firmware write stands, kept by the window for the whole program
// run so that a broken GSM call can resume the write. Touched by one session
// thread at a time (the worker while it connects, the flashing thread while
// it flashes); the window only creates it.
struct TFlashResume {
    int NextRow = 1;  // first line of the next block; 1 = from the beginning
    int Bank = 1;     // 1 to 4
    std::uint8_t Checksums[4] = {0, 0, 0, 0};
    bool Allowed = false;
    // Which write the position belongs to: the SHA-256 of the image's blocks
    // and the unit's IMEI. A position of another image or unit is never
    // continued, so a unit cannot end with blocks of two images.
    std::string Image;
    std::string Imei;

    void Reset() { *this = TFlashResume{}; }
};

// The one seam between the session engine and the window for what the
// engine cannot send through the output queue.
//
// Two kinds of call:
//  * Queries (UpdateDialogVisible, DisconnectEnabled, StatusPanelText,
//    FlashResume) may come from any thread and must answer at once, without
//    waiting for the window thread: the worker asks them during its teardown,
//    when the window thread may itself be waiting for the worker to end.
//    The window keeps thread-safe copies of these states.
//  * Window calls (the rest) run the named step on the window thread and
//    return when it is done; the worker waits for them. A window that waits
//    for the worker to end must keep running these meanwhile (for example by
//    waiting in a local event loop): the teardown after a failed connection
//    makes ResetUpdateDialog.
//    The steps of the pages (RunModeRule, RunPhonesRule, ShowWarning) come
//    after output elements that they must follow: the window applies every
//    element already queued before it runs the step.
//
// The GUI implements this with blocking queued calls; t3cli and the tests
// implement it directly.
class TWindowBridge {
  public:
    virtual ~TWindowBridge() = default;

    // ---- window calls, in the order the worker makes them after a connection ----
    // Version-gated page set-up (history columns, GPS page entry, gated controls).
    virtual void SetupPages(const TController& controller) = 0;
    // The events page applies the operating mode and sleep code read at
    // connection (TController::CurrentMode / CurrentSleepCode).
    virtual void ShowUnitMode(int mode, const std::string& sleepCode) = 0;
    // Update dialog state := idle. Also after every failed connection.
    virtual void ResetUpdateDialog() = 0;
    // Offer check of the update dialog; when it offers an image it shows
    // itself, non-modal, before returning true.
    virtual bool OfferUpdate(const TController& controller) = 0;
    // The events page runs its mode rule (after the sleep-mode buttons were set).
    virtual void RunModeRule() = 0;
    // The phones page runs its enabling rule for the dispatcher controls
    // (after a read of the page).
    virtual void RunPhonesRule() = 0;
    // A modal warning box with one OK button and this caption. Returns when
    // the user has closed it.
    virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
    // Applies every element queued so far (running the page handlers they
    // fire), then copies the pages' controls into `values`. A sequence calls
    // it where it reads controls after posting to them, so that it reads what
    // the window shows at that step, not what it showed when the command
    // was posted.
    virtual void RefreshValues(TPageSnapshot& values) = 0;

    // ---- queries, any thread, never waiting for the window ----
    virtual bool UpdateDialogVisible() const = 0;
    // Whether the main window's Disconnect button is enabled.
    virtual bool DisconnectEnabled() const = 0;
    // Text of a main-window status bar panel (panel 1 holds the phone number).
    virtual std::string StatusPanelText(int panel) const = 0;
    virtual TFlashResume& FlashResume() = 0;
};
