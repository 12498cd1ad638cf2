// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/BootProtocol.h"

#include <cctype>

namespace {

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

}  // namespace

bool HasLineFailure(const std::string& answer) {
    return Contains(answer, "NO CARRIER") || Contains(answer, "DISCONNECT") ||
           Contains(answer, "BUSY");
}

bool IsBootLoaderAnswer(const std::string& answer) {
    return Contains(answer, BootText::LoaderAnswer) && !HasLineFailure(answer);
}

bool IsConfirmed(bool ok, const std::string& answer) {
    return ok && !HasLineFailure(answer);
}

// With own address "0010", the answer "0008\r\nOK" gives true: the line "0008" is four hex digits
// and differs, while "OK" is too short. The comparison minds letter case, so "000a" counts as
// other than "000A".
bool HoldsOtherBlockAddress(const std::string& answer, const std::string& ownAddress) {
    std::size_t begin = 0;
    while (begin < answer.size()) {
        // CR and LF each end a line, so a CRLF pair yields an empty line between them, which is no
        // address.
        std::size_t end = answer.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = answer.size();
        std::size_t a = begin;
        std::size_t b = end;
        // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
        // would trim them as blanks.
        while (a < b && static_cast<unsigned char>(answer[a]) <= ' ')
            ++a;
        while (b > a && static_cast<unsigned char>(answer[b - 1]) <= ' ')
            --b;
        bool address = b - a == 4;
        for (std::size_t i = a; address && i < b; ++i)
            address = std::isxdigit(static_cast<unsigned char>(answer[i])) != 0;
        if (address && answer.compare(a, 4, ownAddress) != 0)
            return true;
        begin = end + 1;
    }
    return false;
}

bool IsLateBootReply(const std::string& reply, const std::string& ownAddress) {
    return HoldsOtherBlockAddress(reply, ownAddress) || Contains(reply, BootText::LoaderAnswer);
}

bool IsEndConfirmed(bool ok, const std::string& answer) {
    // No address equals the empty string, so any line of four hex digits, whichever block it
    // names, denies the confirmation.
    return IsConfirmed(ok, answer) && !HoldsOtherBlockAddress(answer, "");
}

bool IsBlockAcknowledged(bool ok, const std::string& answer, const std::string& address) {
    if (!IsConfirmed(ok, answer))
        return false;
    std::size_t begin = 0;
    while (begin < answer.size() && static_cast<unsigned char>(answer[begin]) <= ' ')
        ++begin;
    // For a blank answer begin equals the size, which compare accepts, and the result is unequal.
    // An answer shorter than the address fails too; text after the address is not looked at.
    return answer.compare(begin, address.size(), address) == 0;
}
