#pragma once

#include <string>
#include <vector>

// One CSV record (RFC 4180): fields separated by commas, a field that holds
// a comma, a double quote or a line end quoted with its quotes doubled, and
// CR LF at the end.
std::string CsvLine(const std::vector<std::string>& fields);
