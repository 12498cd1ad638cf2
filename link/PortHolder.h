// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which process holds a serial port open, for the advice on a busy port.

#include <string>

// "NAME (pid N)" of the first process whose open files include `device`
// (each /proc/PID/fd link is compared with the device's node, as fuser
// does), other than this one; empty when none can be seen (another user's
// processes are not readable without root). `procRoot` is /proc but for
// tests.
std::string PortHolder(const std::string& device, const std::string& procRoot = "/proc");
