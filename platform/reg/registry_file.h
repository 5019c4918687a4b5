// system.reg on disk. A writer replaces the whole file by rename, so that a
// reader sees the old file or the new one, never a half-written one.
#pragma once

#include <string>
#include <string_view>

#include "platform/reg/registry_data.h"

namespace norvane::platform {

// The registry in the file at `path`; a file that cannot be read is an empty
// registry.
RegistryData ReadRegistryFile(const std::string& path);

// Writes `data` to a new file beside `path` (mode 0600) and renames it over
// `path`. False, with `path` untouched, when anything fails.
bool WriteRegistryFile(const std::string& path, const RegistryData& data);

// Changes of the machine's registry (system.reg in the machine prefix, which
// is created when missing). Each reads the file, changes it and writes it back.
// Writers of one file do not coordinate: tests and tools, one at a time.
bool SetRegistryValue(std::string_view keyPath, std::string_view name, std::string_view text);
bool SetRegistryValue(std::string_view keyPath, RegistryValue value);
bool DeleteRegistryValue(std::string_view keyPath, std::string_view name);
bool DeleteRegistryKey(std::string_view keyPath);

}  // namespace norvane::platform
