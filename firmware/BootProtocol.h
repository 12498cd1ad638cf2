// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The unit's boot loader as both drivers speak it: the command texts, the
// stage texts of the update dialog, and the checks of the answers.
//
//   "BL"  enter the boot loader   SendBootShort  2500 ms   not judged
//   "v"   version check           SendBootShort  2500 ms   holds "BootLdr v1.0"
//   "BE"  erase                   SendBootLong  15000 ms   "OK"
//   "W…"  one block               SendBootLine  15000 ms   "OK" and the address echoed
//   "EE…" end, four bank sums     SendBootLong  15000 ms   "OK"
// Three attempts for each but "BL", which has one.
namespace BootText {
inline constexpr const char* Enter = "BL";
inline constexpr const char* Version = "v";
inline constexpr const char* Erase = "BE";
inline constexpr const char* LoaderAnswer = "BootLdr v1.0";
inline constexpr int Attempts = 3;

inline constexpr const char* StageEnter = "Идет переход в режим перепрошивки...";
inline constexpr const char* StageErase = "Идет очистка памяти...";
inline constexpr const char* StageLoad = "Идет загрузка новой версии прошивки...";
inline constexpr const char* StageEnd = "Идет перепрошивка...";
}  // namespace BootText

// Each step's answer must belong to that step. An answer that arrives after
// its command's wait has ended (a block acknowledged after its time-out)
// lands in the wait of a later command; the modem engine drops what
// IsLateBootReply names and waits on for the command's own answer.

// "NO CARRIER", "DISCONNECT" or "BUSY" anywhere in the answer, letter case
// as written.
bool HasLineFailure(const std::string& answer);
// The version check passes on the boot loader's name alone; "OK" is not needed.
bool IsBootLoaderAnswer(const std::string& answer);
// "OK" arrived and the answer shows no line failure (the erase).
bool IsConfirmed(bool ok, const std::string& answer);
// The end command's confirmation: confirmed, and no block's acknowledgement
// in it.
bool IsEndConfirmed(bool ok, const std::string& answer);
// A line of the answer, trimmed, that is four hex digits (a block's
// acknowledgement) other than `ownAddress`.
bool HoldsOtherBlockAddress(const std::string& answer, const std::string& ownAddress);
// An answer up to its "OK" that belongs to an earlier step: the
// acknowledgement of another block than `ownAddress` ("" for the erase and
// the end command, which own none), or the boot loader's version.
bool IsLateBootReply(const std::string& reply, const std::string& ownAddress);
// A block is acknowledged when it is confirmed and the answer, trimmed,
// begins with the block's four address digits.
bool IsBlockAcknowledged(bool ok, const std::string& answer, const std::string& address);
