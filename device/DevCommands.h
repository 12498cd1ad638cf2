// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names of the unit's commands as they go on the wire. A command line is
// '+' name value; a query sends the name alone.
namespace DevCmd {

// Identification and link.
inline constexpr const char* Version = "v";
inline constexpr const char* HardwareType = "typepan";
inline constexpr const char* Imei = "imei";
inline constexpr const char* CableConnect = "CABLE CONNECT";
inline constexpr const char* CableDisconnect = "CABLE DISCONNECT";

// Common page.
inline constexpr const char* Object = "object";
inline constexpr const char* Latit = "latit";
inline constexpr const char* Longit = "longit";
inline constexpr const char* Timefix = "timefix";
inline constexpr const char* Turn = "turn";
inline constexpr const char* Fixtrid = "fixtrid";

// GPRS page.
inline constexpr const char* Gprsena = "gprsena";
inline constexpr const char* Gphone = "gphone";
inline constexpr const char* Gapn = "GAPN";
inline constexpr const char* Gprsname = "gprsname";
inline constexpr const char* Gprspswd = "gprspswd";  // secret: never logged
inline constexpr const char* IPadr = "IPadr";
inline constexpr const char* IPport = "IPport";
inline constexpr const char* Servpswd = "servpswd";  // secret: never logged
inline constexpr const char* Timegpres = "timegpres";

// Engineering phones page.
inline constexpr const char* Enaing = "enaing";
inline constexpr const char* Ing = "ing";  // + one decimal digit 0..9
inline constexpr const char* Disp = "disp";

// Events page, flags and modes.
inline constexpr const char* Zact = "zact";
inline constexpr const char* Flagact = "flagact";
inline constexpr const char* Alphon = "alphon";  // + hex digit 0 or 1
inline constexpr const char* Allogic = "allogic";
inline constexpr const char* Presstime = "presstime";
inline constexpr const char* Periodgsm = "periodgsm";
inline constexpr const char* Periodgps = "periodgps";
inline constexpr const char* Activetime = "activetime";
inline constexpr const char* Activegsm = "activegsm";
inline constexpr const char* Gprssms = "gprssms";
inline constexpr const char* Dontsleep = "dontsleep";
inline constexpr const char* ReadFlags = "MFLAG";   // query of the raised flags
inline constexpr const char* ClearFlags = "mflag";  // clears the raised flags
inline constexpr const char* PollGps = "PGPS";

// History memory.
inline constexpr const char* Point = "point";
inline constexpr const char* Nspoint = "nspoint";
inline constexpr const char* Read = "read";
inline constexpr const char* Erase = "erase";

// GPS receiver pass-through (sent without '+').
inline constexpr const char* GpsAccessOn = "GPSACCESS_ON";
inline constexpr const char* GpsAccessOff = "GPSACCESS_OFF";
inline constexpr const char* GpsToSirf = "$PSRF100,0,9600,8,0,0*0D";

}  // namespace DevCmd
