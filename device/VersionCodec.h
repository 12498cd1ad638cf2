// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Decoders of the identification answers that the connection sequence reads.

// The version answer ("REV 07.600.082"): the shell is the three characters
// after the first '.', the build the last three characters, both decimal.
// Fails (leaving the outputs alone) when either is not three digits.
bool ParseVersion(const std::string& version, int& shell, int& build);

// What the hardware type answer ("typepan") tells for one firmware build.
// Only the fields whose has... flag is set are known from it; the others
// keep whatever the caller had.
struct THardwareType {
    bool hasServerNameMode = false;
    int serverNameMode = 0;  // 0 numeric server addresses only, 1 names too, 2 third kind
    bool hasHardwareVariant = false;
    int hardwareVariant = 0;
    bool hasFlash = false;
    int flashType = 0;  // 0 AT45DB161D, 1 M45PE16
    const char* FlashName() const;
};

// Builds below 63 and above 255 learn nothing (true, no fields set).
// Fails on an answer that does not convert or is too short for the build;
// `out` is then untouched.
bool DecodeHardwareType(int build, const std::string& answer, THardwareType& out);

// The flash rule: bits 3, 4 and 5 all set means FlashType 0 (AT45DB161D), else 1.
int FlashTypeOfByte(int flashByte);

// Whether the connection sequence reads "imei" after "typepan" for this build.
bool HardwareTypeReadsImei(int build);
