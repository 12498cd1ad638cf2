// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// Every failure of the serial port component. `ErrorCode` tells the kinds
// apart; the message is the text shown to the user.
class EDeviceError : public std::runtime_error {
  public:
    EDeviceError(int code, const std::string& message, int systemError = 0)
        : std::runtime_error(message), code_(code), systemError_(systemError) {}
    int ErrorCode() const { return code_; }
    // The errno behind the error, 0 when the system gave none.
    int SystemError() const { return systemError_; }

  private:
    int code_;
    int systemError_;
};

// The error codes of the port and their fixed texts.
enum : int {
    DeviceNotOpened = 1,
    DeviceAlreadyOpened = 2,
    DeviceSetupFailed = 3,
    DeviceSendLocked = 4,
    DeviceReadLocked = 5,
    DeviceBuffersFailed = 6,
    DeviceTimeoutsFailed = 7,
    DeviceReadFailed = 10,
    DeviceWriteFailed = 11,
    DeviceOpenFailed = 65535,
};

inline constexpr const char* kMsgDeviceNotOpened = "Device not opened.";
inline constexpr const char* kMsgDeviceAlreadyOpened = "Device is allready opened.";
inline constexpr const char* kMsgDeviceSetupFailed = "Unable to update device control block.";
inline constexpr const char* kMsgDeviceSendLocked =
    "Device locked. Cannot perform send operations.";
inline constexpr const char* kMsgDeviceReadLocked =
    "Device locked. Cannot perform read operations.";
inline constexpr const char* kMsgDeviceBuffersFailed = "Unable to update IO buffers.";
inline constexpr const char* kMsgDeviceTimeoutsFailed = "Unable to update Timeouts.";
inline constexpr const char* kMsgDeviceReadFailed = "Unable to read from port.";
inline constexpr const char* kMsgDeviceWriteFailed = "Unable to write to port.";
inline constexpr const char* kMsgDeviceOpenFailed = "Cannot open device %s";

// Builds the error for a failed system call: "<message> (system error N: text)".
EDeviceError SystemDeviceError(int code, const char* message, int err);
