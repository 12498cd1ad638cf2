// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>

// What t3cli says when `device` does not open: the error as the window
// shows it, then the window's advice (the dialout group, the process that
// holds the port, a device that is not there, a file that is no serial
// port) in English.
std::string PortOpenFailureText(const std::exception& error, const std::string& device);
// The advice alone, empty when there is none.
std::string PortOpenAdviceText(const std::exception& error, const std::string& device);
