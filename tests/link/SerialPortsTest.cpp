// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports present, read from a small /sys, /dev and /run tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "link/PortNames.h"
#include "link/SerialPorts.h"

namespace fs = std::filesystem;

namespace {

// Builds a small tree of directories, links and one-line files under the temporary directory and
// points ListSerialPorts at it, so the result does not depend on the machine's own ports. SetUp
// lays the tree out below root_, the test passes root_ as the place to search, and TearDown
// deletes it. Put makes the parent directories first, because an ofstream does not create them,
// and ends the text with a newline.
void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << '\n';
}

// A USB adapter with a by-id name and a udev entry, a second one known only
// by its USB strings, a UART that is there, a serial8250 placeholder without
// one, and a virtual console.
class SerialPortsTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side out of each other's
        // tree.
        root_ = fs::temp_directory_path() / ("t3-ports-" + std::to_string(getpid()));
        fs::remove_all(root_);
        const fs::path tty = root_ / "sys/class/tty";
        const fs::path usb = root_ / "sys/devices/usb1/1-1";
        const fs::path usb2 = root_ / "sys/devices/usb1/1-2";
        const fs::path drivers = root_ / "sys/bus/drivers";
        fs::create_directories(drivers / "serial8250");
        fs::create_directories(drivers / "ftdi_sio");
        auto port = [&](const std::string& name, const fs::path& device, const std::string& driver,
                        const std::string& numbers) {
            fs::create_directories(device);
            fs::create_directories(tty / name);
            fs::create_directory_symlink(device, tty / name / "device");
            // create_directory_symlink throws when the link already exists, so a device directory
            // that has its driver link is left as it is.
            if (!driver.empty() && !fs::exists(device / "driver"))
                fs::create_directory_symlink(drivers / driver, device / "driver");
            Put(tty / name / "dev", numbers);
        };
        port("ttyUSB0", usb / "1-1:1.0/ttyUSB0", "ftdi_sio", "188:0");
        // The strings lie two directories above the port's device directory, so they have to be
        // looked for among its parents.
        Put(usb / "product", "FT232R USB UART");
        Put(usb / "manufacturer", "FTDI");
        port("ttyUSB1", usb2 / "1-2:1.0/ttyUSB1", "ftdi_sio", "188:1");
        Put(usb2 / "product", "Cable");
        Put(usb2 / "manufacturer", "Tarvik");
        port("ttyS0", root_ / "sys/devices/serial8250/tty/ttyS0", "serial8250", "4:64");
        Put(tty / "ttyS0/type", "4");
        port("ttyS1", root_ / "sys/devices/serial8250/tty/ttyS1", "serial8250", "4:65");
        // ttyS1 has the same driver as ttyS0 but a type of 0, and the test expects it to be left
        // out.
        Put(tty / "ttyS1/type", "0");
        fs::create_directories(tty / "tty0");
        // The file name repeats the port's dev numbers, 188:0, which ties this entry to ttyUSB0.
        Put(root_ / "run/udev/data/c188:0",
            "E:ID_MODEL=FT232R_USB_UART\nE:ID_MODEL_FROM_DATABASE=FT232 Serial (UART) IC");
        fs::create_directories(root_ / "dev/serial/by-id");
        // The link dangles, since no dev/ttyUSB0 is made in the tree; the last part of its target
        // still names the port.
        fs::create_symlink("../../ttyUSB0",
                           root_ / "dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(SerialPortsTree, ListsPortsWithHardwareByIdNameAndDescription) {
    const std::vector<TSerialPort> ports = ListSerialPorts(root_.string());
    ASSERT_EQ(ports.size(), 3u);
    // Device paths come back without root_ in front.
    EXPECT_EQ(ports[0].device, "/dev/ttyS0");
    EXPECT_EQ(ports[0].byId, "");
    EXPECT_EQ(ports[1].device, "/dev/ttyUSB0");
    EXPECT_EQ(ports[1].byId, "usb-FTDI_FT232R_A1-if00-port0");
    EXPECT_EQ(ports[1].description, "FT232 Serial (UART) IC") << "the udev database first";
    EXPECT_EQ(ports[2].device, "/dev/ttyUSB1");
    EXPECT_EQ(ports[2].description, "Tarvik Cable") << "else the USB strings";

    // The dialog's text, and the device taken back from it.
    const std::string text = PortListText(ports[1]);
    EXPECT_EQ(text, "/dev/ttyUSB0 [usb-FTDI_FT232R_A1-if00-port0]: FT232 Serial (UART) IC");
    EXPECT_EQ(DeviceOfPortText(text), "/dev/ttyUSB0");
    EXPECT_EQ(PortListText(ports[0]), "/dev/ttyS0");
}

}  // namespace
