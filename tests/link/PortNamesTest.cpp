// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The port and phone list rules of the connection dialog.
#include <gtest/gtest.h>

#include "link/PortNames.h"

TEST(PortNames, NumbersAndOrder) {
    EXPECT_EQ(PortNumber("COM12"), 12);
    EXPECT_EQ(PortNumber("/dev/ttyUSB0"), 0);
    // The digits after the colon are left out: the result is 10, not 16550.
    EXPECT_EQ(PortNumber("/dev/ttyS10: 16550A"), 10);
    EXPECT_EQ(PortNumber("modem"), -1);
    EXPECT_EQ(ComparePortNumbers("COM2", "COM10"), -1);
    EXPECT_EQ(ComparePortNumbers("COM10", "COM2"), 1);
    EXPECT_EQ(ComparePortNumbers("COM3", "ttyS3"), 0);
    EXPECT_EQ(ComparePortNumbers("modem", "COM1"), 1) << "no number: after the rest";
    std::vector<std::string> names{"COM10", "modem", "COM2", "COM1", "ttyS2"};
    SortPortNames(names);
    // COM2 and ttyS2 share the number 2, so neither goes before the other by number; the expected
    // order is the one they had in the input.
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "ttyS2", "COM10", "modem"}));
}

TEST(PortNames, DeviceOfAPortText) {
    EXPECT_EQ(DeviceOfPortText("COM3: [CP2102]"), "COM3");
    EXPECT_EQ(DeviceOfPortText("/dev/ttyUSB0: CP2102 USB to UART Bridge"), "/dev/ttyUSB0");
    EXPECT_EQ(DeviceOfPortText("/dev/pts/4"), "/dev/pts/4");
    // A text that is only a space comes back as it is, not cut to an empty name.
    EXPECT_EQ(DeviceOfPortText(" "), " ");
}

TEST(PortNames, RecentPhones) {
    std::vector<std::string> list;
    AddRecentPhone(list, "");
    EXPECT_TRUE(list.empty());
    AddRecentPhone(list, "a1");
    AddRecentPhone(list, "b2");
    // A duplicate changes nothing: "a1" keeps its spelling and its place behind "b2" and is not
    // moved to the front.
    AddRecentPhone(list, "A1");  // letter case ignored
    EXPECT_EQ(list, (std::vector<std::string>{"b2", "a1"}));
    std::vector<std::string> twelve(12, "x");
    for (int i = 0; i < 12; ++i)
        twelve[static_cast<std::size_t>(i)] = std::to_string(i);
    // The list holds "0" to "11"; "new" goes in front and pushes out "11", which leaves "10" last.
    AddRecentPhone(twelve, "new");
    EXPECT_EQ(twelve.size(), 12u) << "only the last entry goes";
    EXPECT_EQ(twelve.front(), "new");
    EXPECT_EQ(twelve.back(), "10");
}
