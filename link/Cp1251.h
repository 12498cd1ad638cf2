#pragma once

#include <string>

// The serial line and the program's files carry Windows-1251 text; inside the
// program strings are UTF-8. These convert at that boundary.

// A character that Windows-1251 cannot carry (or a malformed UTF-8 sequence)
// becomes '?', so the length of what is sent still matches what was meant.
std::string Utf8ToCp1251(const std::string& utf8);
// The one byte that Windows-1251 leaves undefined (0x98) becomes '?'.
std::string Cp1251ToUtf8(const std::string& cp1251);
