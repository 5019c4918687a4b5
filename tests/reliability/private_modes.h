// The machine prefix holds the user's registry, ports and trace log: only
// the user may read them. Every folder in it must have mode 0700 and every
// file 0600 (links to the port devices aside).
#pragma once

#include <string>
#include <vector>

namespace norvane::reliability {

// What in the folder `root` (itself included) is open to others; empty when
// nothing is, or when `root` does not exist.
std::vector<std::string> CheckPrivateModes(const std::string& root);

}  // namespace norvane::reliability
