// Reads the trace log back and looks for the build's two codes in it. The
// codes go only to the command line, so only links whose sends hold the
// access command's "AT" are searched: data-port links carry image blocks,
// whose random bytes may hold a few digits of a code by chance.
#pragma once

#include <string>
#include <vector>

namespace norvane::reliability {

// Violations found in the log file at `path` (none when it is clean or
// missing). A code must not show, nor more than its first character where a
// chunk ends, in the shown bytes of either direction of a link.
// `modemLinks` (if given) counts the links that were searched.
std::vector<std::string> CheckTraceLog(const std::string& path, int* modemLinks = nullptr);

}  // namespace norvane::reliability
