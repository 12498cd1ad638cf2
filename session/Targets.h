// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "session/OutElement.h"

// Names of the window targets the session engine writes to. The window
// resolves each (form, control) pair to its widget; a target whose control
// is empty is the form itself.
namespace t3target {

// Main window.
inline const TOutTarget Log{"formMain", "Memo1"};
inline const TOutTarget PageTree{"formMain", "tv1"};
inline const TOutTarget Disconnect{"formMain", "tbtnDisconnect"};
inline const TOutTarget Read{"formMain", "tbtnRead"};
inline const TOutTarget Write{"formMain", "tbtnWrite"};
inline const TOutTarget ReadAll{"formMain", "tbtnReadAll"};
inline const TOutTarget WriteAll{"formMain", "tbtnWriteAll"};
inline const TOutTarget Default{"formMain", "tbtnDefault"};
inline const TOutTarget DefaultAll{"formMain", "tbtnDefaultAll"};
// Cancels the read or write of settings in progress: enabled while one runs.
inline const TOutTarget Cancel{"formMain", "tbtnCancel"};
// Top-level menus "Файл", "Соединение", "Настройки", "Помощь", "Панель".
inline const TOutTarget MenuFile{"formMain", "mnuFile"};
inline const TOutTarget MenuConnection{"formMain", "mnuConnection"};
inline const TOutTarget MenuSettings{"formMain", "mnuSettings"};
inline const TOutTarget MenuHelp{"formMain", "mnuHelp"};
inline const TOutTarget MenuPanel{"formMain", "mnuPanel"};
// The application's mouse cursor: "crHourGlass" or "crDefault".
inline const TOutTarget Cursor{"Application", "Cursor"};

// Connection progress dialog.
inline const TOutTarget SplashStatus{"dlgSplash", "Panel2"};
inline const TOutTarget SplashOk{"dlgSplash", "Button1"};

// Pages (component names), in the window's creation order.
inline constexpr const char* PageCommon = "formCommon";
inline constexpr const char* PageGprs = "formGPRS";
inline constexpr const char* PageGps = "formGPS";
inline constexpr const char* PageEvents = "formEvents";
inline constexpr const char* PageFlags = "formFlags";
inline constexpr const char* PageHistory = "formHistory";
inline constexpr const char* PagePhones = "formPhones";

inline const TOutTarget HistoryList{"formHistory", "lv1"};
inline const TOutTarget HistoryPointer{"formHistory", "etNspoint"};

// Progress dialog of the history download: the bar's position in percent,
// the line of records read and time left, and the dialog itself, which gets
// "Close" once the download command has ended.
inline const TOutTarget HistoryDownloadDialog{"dlgHistoryDownload", ""};
inline const TOutTarget HistoryDownloadBar{"dlgHistoryDownload", "ProgressBar1"};
inline const TOutTarget HistoryDownloadText{"dlgHistoryDownload", "lbProgress"};

// Status bar panels.
inline constexpr int PanelPort = 0;
inline constexpr int PanelPhone = 1;
inline constexpr int PanelVersion = 2;
inline constexpr int PanelFlash = 3;
inline constexpr int PanelImei = 4;

}  // namespace t3target

// Control texts that are commands to the window rather than values.
namespace t3verb {

// Presses a button or toolbar button; any letter case.
inline constexpr const char* Click = "CLICK";
// Brings a form to the front; makes a menu or another control visible.
inline constexpr const char* Show = "Show";
// The work a progress dialog watched has ended.
inline constexpr const char* Close = "Close";
// The application's mouse cursor (t3target::Cursor).
inline constexpr const char* HourGlass = "crHourGlass";
inline constexpr const char* DefaultCursor = "crDefault";
// Repaints a label or progress bar and changes nothing.
inline constexpr const char* Repaint = "Repaint12345";

inline bool IsClick(std::string_view text) {
    constexpr std::string_view click = Click;
    if (text.size() != click.size())
        return false;
    for (std::size_t i = 0; i < click.size(); ++i)
        if ((text[i] & ~0x20) != click[i])
            return false;
    return true;
}

}  // namespace t3verb
