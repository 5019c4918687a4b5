// The machine prefix that the USB-driver stand-in writes into: $NORVANE_PREFIX,
// else ~/.norvane. Directories are made private (0700), files 0600.
#pragma once

#include <string>

namespace norvane::sim {

std::string DefaultMachinePrefix();

// Makes `path` and its missing parents with mode 0700. False (with the reason
// in `error`) when it cannot be made or is not a writable directory.
bool MakePrivateDirectory(const std::string& path, std::string* error);

// Writes `text` to `path` through a temporary file in the same directory and a
// rename, so that a reader sees the old file or the new one, never half of one.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace norvane::sim
