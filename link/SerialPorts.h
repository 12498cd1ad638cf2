// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The serial ports present on this computer, for the connection dialog's
// list and `t3cli ports`: one list, so that both show the same ports with
// the same names.

#include <string>
#include <vector>

struct TSerialPort {
    std::string device;       // /dev/ttyUSB0
    std::string byId;         // its name under /dev/serial/by-id/, empty when none
    std::string description;  // what it is (the adapter's product name), may be empty
};

// The tty devices of the kernel with hardware behind them (a serial8250
// placeholder without a UART is none), in the order SortPortNames gives.
// The description comes from the udev database (ID_MODEL_FROM_DATABASE,
// else ID_MODEL), else from the USB device's manufacturer and product.
// `root` stands in front of /sys, /dev and /run (tests; empty: the system).
std::vector<TSerialPort> ListSerialPorts(const std::string& root = "");

// "DEVICE [BYID]: DESCRIPTION", each part only when there is one; the
// connection dialog shows a port so, and DeviceOfPortText takes DEVICE back.
std::string PortListText(const TSerialPort& port);
