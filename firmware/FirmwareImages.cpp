// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FirmwareImages.h"

#include "firmware/BuiltinImageData.h"

namespace {

// Ordered by image index less one. Each text must keep its "%s": Label replaces what find returns,
// and replace throws on npos.
const char* const kLabels[3] = {
    "Tarvik3 with AT memory: %s",
    "Tarvik3 with M memory: %s",
    "Tarvik3P with M memory: %s",
};

const std::string kEmptyHeader = "empty";

}  // namespace

TFirmwareImages TFirmwareImages::Builtin() {
    std::array<TLines, 3> lists;
    for (std::size_t i = 0; i < 3; ++i) {
        const TImageText& text = BuiltinImageTexts[i];
        lists[i].assign(text.Lines, text.Lines + text.Count);
    }
    return TFirmwareImages(std::move(lists), BuiltinImageIsStandIn);
}

bool TFirmwareImages::BuiltinIsStandIn() {
    return BuiltinImageIsStandIn;
}

const TFirmwareImages::TLines& TFirmwareImages::Lines(int index) const {
    // Lines returns a reference, so a wrong index needs an empty list that outlives the call.
    static const TLines none;
    if (index < 1 || index > 3)
        return none;
    return lists_[static_cast<std::size_t>(index - 1)];
}

std::string TFirmwareImages::Header(int index) const {
    const TLines& lines = Lines(index);
    return lines.empty() ? std::string() : lines.front();
}

std::string TFirmwareImages::Label(int index) const {
    if (index < 1 || index > 3)
        return {};
    std::string label = kLabels[index - 1];
    // The header is inserted as plain text, not through a format call, so a percent sign in it has
    // no effect. An image without lines leaves the place empty.
    label.replace(label.find("%s"), 2, Header(index));
    return label;
}

std::string TFirmwareImages::CaptionSuffix() const {
    if (standIn_)
        return {};
    std::string joined;
    for (int i = 1; i <= 3; ++i) {
        // Both tests are needed: an image without lines has the header "", which differs from
        // "empty" and would otherwise be listed with a blank name.
        if (Lines(i).empty() || Header(i) == kEmptyHeader)
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += Label(i);
    }
    return joined.empty() ? std::string() : " (Update: " + joined + ")";
}

// Exact pairs only: HardwareVariant 1 with FlashType 0, or any value outside 0 and 1, gives 0.
int TFirmwareImages::ChooseForStart(int hardwareVariant, int flashType) {
    if (hardwareVariant == 0 && flashType == 0)
        return 1;
    if (hardwareVariant == 0 && flashType == 1)
        return 2;
    if (hardwareVariant == 1 && flashType == 1)
        return 3;
    return 0;
}

// The two choices differ only for HardwareVariant 0 with a FlashType other than 0 and 1: for
// FlashType 5 this gives 2, while ChooseForStart gives 0. Other variants follow the exact table.
int TFirmwareImages::ChooseForOffer(int hardwareVariant, int flashType) {
    if (hardwareVariant == 0)
        return flashType == 0 ? 1 : 2;
    return ChooseForStart(hardwareVariant, flashType);
}
