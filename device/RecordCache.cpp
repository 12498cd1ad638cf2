// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The record cache: lines "AAAA>record", looked up by their address name
// through an index kept beside the lines.
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "link/HexDigit.h"

namespace {

constexpr int kAddressSpace = 0x10000;  // four hex digits

// The address a cache line is named by, whatever the letter case of the hex
// digits the unit sent; -1 for a line without a name.
int LineName(const std::string& line) {
    const auto digits = static_cast<std::size_t>(DevConst::AddressDigits);
    if (line.size() <= digits || line[digits] != DevConst::ValueSeparator)
        return -1;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = HexDigitValue(line[i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

void TDevTarvik::IndexCacheLine(std::size_t at) {
    const int name = LineName(cache_[at]);
    if (name < 0)
        return;
    if (cacheIndex_.empty())
        cacheIndex_.assign(kAddressSpace, -1);
    // The first line of a name is the one found, as a walk over the lines would.
    if (cacheIndex_[static_cast<std::size_t>(name)] < 0)
        cacheIndex_[static_cast<std::size_t>(name)] = static_cast<int>(at);
}

void TDevTarvik::RebuildCacheIndex() {
    cacheIndex_.clear();
    for (std::size_t i = 0; i < cache_.size(); ++i)
        IndexCacheLine(i);
}

void TDevTarvik::AppendCached(const std::string& line) {
    cache_.push_back(line);
    IndexCacheLine(cache_.size() - 1);
}

void TDevTarvik::ClearCache() {
    cache_.clear();
    cacheIndex_.clear();
}

bool TDevTarvik::CachedIndex(int address, int& index) const {
    if (address < 0 || address >= kAddressSpace || cacheIndex_.empty())
        return false;
    const int at = cacheIndex_[static_cast<std::size_t>(address)];
    if (at < 0)
        return false;
    index = at;
    return true;
}

void TDevTarvik::DropCached(int address) {
    int index;
    if (CachedIndex(address, index))
        DropCached(std::vector<int>{address});
}

void TDevTarvik::DropCached(const std::vector<int>& addresses) {
    // Every line of an address goes: a read that returned it twice must not
    // leave a stale copy to be found after the drop.
    std::vector<bool> drop;
    for (int a : addresses) {
        int index;
        if (!CachedIndex(a, index))
            continue;
        if (drop.empty())
            drop.assign(kAddressSpace, false);
        drop[static_cast<std::size_t>(a)] = true;
    }
    if (drop.empty())
        return;
    std::erase_if(cache_, [&](const std::string& line) {
        const int name = LineName(line);
        return name >= 0 && drop[static_cast<std::size_t>(name)];
    });
    RebuildCacheIndex();
}
