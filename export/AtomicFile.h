#pragma once

#include <string>

// Writes `bytes` to `path` through a temporary file in the same folder that
// is then renamed over `path`, so that a crash or a full disc never leaves
// half a file. A new file gets the permissions the user's umask leaves of
// 0666; a file replaced keeps its own. False with a message naming the file
// in `error` (and nothing at `path` touched) when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
