// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <vector>

// The firmware images built into the program, one per hardware kind:
//   1  HardwareVariant 0, FlashType 0 (AT45DB161D)  "Tarvik3 with AT memory: %s"
//   2  HardwareVariant 0, FlashType 1 (M45PE16)     "Tarvik3 with M memory: %s"
//   3  HardwareVariant 1, FlashType 1               "Tarvik3P with M memory: %s"
// Each is a list of lines: line 0 the header ("REV 07.600.082", or "empty"
// for a kind without an image), lines 1 to N the data lines.
class TFirmwareImages {
  public:
    using TLines = std::vector<std::string>;

    TFirmwareImages() = default;
    // `standIn`: the images are the generated stand-in, no firmware a unit
    // can run: offered to the simulated unit only, and named in no caption.
    explicit TFirmwareImages(std::array<TLines, 3> lists, bool standIn = false)
        : lists_(std::move(lists)), standIn_(standIn) {}
    // The three images of this build.
    static TFirmwareImages Builtin();
    // Whether image 3 of this build is the generated stand-in (the build
    // took no real image); the README and the about box say so.
    static bool BuiltinIsStandIn();
    bool StandIn() const { return standIn_; }

    // Index 1 to 3; any other index has no lines.
    const TLines& Lines(int index) const;
    // Line 0, or "" for an image without lines.
    std::string Header(int index) const;
    // The image's label with its header in place of "%s".
    std::string Label(int index) const;
    // What the main window's caption gets: " (Update: " + the labels of the
    // images whose header is not "empty", joined by ", " + ")"; "" when none,
    // and for the stand-in, which is no update to announce.
    std::string CaptionSuffix() const;

    // The image for a unit's hardware kind when flashing starts; 0 = none.
    static int ChooseForStart(int hardwareVariant, int flashType);
    // The same for the offer check, where any non-zero FlashType with
    // HardwareVariant 0 chooses image 2.
    static int ChooseForOffer(int hardwareVariant, int flashType);

  private:
    std::array<TLines, 3> lists_;
    bool standIn_ = false;
};
