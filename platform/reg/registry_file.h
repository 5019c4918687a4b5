// system.reg on disk. A writer replaces the whole file by rename, so that a
// reader sees the old file or the new one, never a half-written one.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/reg/registry_data.h"

namespace norvane::platform {

// A registry file larger than this is not read: it is taken as empty.
inline constexpr std::uint64_t kMaxRegistryFileSize = std::uint64_t{64} << 20;

// What tells one version of a file from another without reading it: a writer
// that replaces the file makes a new inode, one that writes in place changes
// its size or its times.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  timespec modified{};
  timespec changed{};
  bool regular = false;

  bool operator==(const FileStamp& other) const;
};

// The stamp of the file at `path` (followed through links); nothing when
// there is no such file.
std::optional<FileStamp> StampOfFile(const std::string& path);

enum class RegistryFileProblem { kNone, kMissing, kNotRegular, kTooLarge, kUnreadable };

// The text of the registry file at `path`: false, with `text` empty, for
// anything ReadRegistryFile reads as an empty registry.
bool ReadRegistryText(const std::string& path, std::string* text, FileStamp* stamp,
                      RegistryFileProblem* problem);

// The registry in the file at `path`. Anything but a regular file of at most
// kMaxRegistryFileSize bytes that can be read whole (no file, a folder, a
// FIFO, a device) is an empty registry, with `problem` saying why. The file is
// opened without blocking, so a FIFO without a writer does not stop the
// reader. `stamp` gets the stamp of the file that was read.
RegistryData ReadRegistryFile(const std::string& path, FileStamp* stamp = nullptr,
                              RegistryFileProblem* problem = nullptr);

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
