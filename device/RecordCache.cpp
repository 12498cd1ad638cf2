// The record cache: lines "AAAA>record", looked up by their address name.
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

// The name part of a cache line matches the address whatever the letter case
// of the hex digits the unit sent.
bool NameMatches(const std::string& line, const std::string& name) {
    if (line.size() <= name.size() || line[name.size()] != DevConst::ValueSeparator) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace

bool TDevTarvik::CachedIndex(int address, int& index) const {
    const std::string name = HexText(address, DevConst::AddressDigits);
    for (std::size_t i = 0; i < cache_.size(); ++i) {
        if (NameMatches(cache_[i], name)) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void TDevTarvik::DropCached(int address) {
    // Every line of the address goes: a read that returned it twice must not
    // leave a stale copy to be found after the drop.
    const std::string name = HexText(address, DevConst::AddressDigits);
    std::erase_if(cache_, [&](const std::string& line) { return NameMatches(line, name); });
}
