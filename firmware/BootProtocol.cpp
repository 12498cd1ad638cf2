#include "firmware/BootProtocol.h"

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

bool IsBlockAcknowledged(bool ok, const std::string& answer, const std::string& address) {
    if (!IsConfirmed(ok, answer))
        return false;
    std::size_t begin = 0;
    while (begin < answer.size() && static_cast<unsigned char>(answer[begin]) <= ' ')
        ++begin;
    return answer.compare(begin, address.size(), address) == 0;
}
