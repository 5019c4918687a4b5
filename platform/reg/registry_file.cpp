/*
 * Reads the registry file into RegistryData and replaces it with a changed one. The functions that
 * set or delete go through ChangeMachineRegistry, which reads the whole file, applies one change
 * in memory and writes the whole file again. WriteRegistryFile fills a temporary file and renames
 * it over the old one, so that whoever opens the path finds either the old contents or the new.
 * FileStamp lets a caller tell whether the file has changed without reading it.
 */
#include "platform/reg/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/fd/regular_file.h"
#include "platform/fd/unique_fd.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {
namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A call interrupted before it wrote anything is repeated; a short write goes round again from
    // `done`. A result of 0 counts as failure, or the loop might not end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ChangeMachineRegistry(const std::function<void(RegistryData&)>& change) {
  if (!MachinePrefix::Ensure()) return false;
  const std::string path = MachinePrefix::RegistryFile();
  RegistryData data = ReadRegistryFile(path);
  // What the change itself reports is not looked at: deleting an absent value still rewrites the
  // file, and returns true if that succeeds.
  change(data);
  return WriteRegistryFile(path, data);
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return device == other.device && inode == other.inode && size == other.size &&
         same(modified, other.modified) && same(changed, other.changed) && regular == other.regular;
}

namespace {

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modified = st.st_mtim;
  stamp.changed = st.st_ctim;
  stamp.regular = S_ISREG(st.st_mode);
  return stamp;
}

}  // namespace

std::optional<FileStamp> StampOfFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}

bool ReadRegistryText(const std::string& path, std::string* text, FileStamp* stamp,
                      RegistryFileProblem* problem) {
  RegistryFileProblem ignored;
  if (problem == nullptr) problem = &ignored;
  const RegularFileRead read = ReadRegularFile(path, kMaxRegistryFileSize, text);
  if (stamp != nullptr) *stamp = StampOf(read.info);
  switch (read.problem) {
    case RegularFileProblem::kNone:
      *problem = RegistryFileProblem::kNone;
      return true;
    case RegularFileProblem::kMissing:
      *problem = RegistryFileProblem::kMissing;
      break;
    case RegularFileProblem::kNotRegular:
      *problem = RegistryFileProblem::kNotRegular;
      break;
    case RegularFileProblem::kTooLarge:
      *problem = RegistryFileProblem::kTooLarge;
      break;
    case RegularFileProblem::kUnreadable:
    case RegularFileProblem::kBecameShort:
      *problem = RegistryFileProblem::kUnreadable;
      break;
  }
  return false;
}

RegistryData ReadRegistryFile(const std::string& path, FileStamp* stamp,
                              RegistryFileProblem* problem) {
  std::string text;
  if (!ReadRegistryText(path, &text, stamp, problem)) return {};
  return RegistryData::Parse(text);
}

bool WriteRegistryFile(const std::string& path, const RegistryData& data) {
  if (path.empty()) return false;
  // mkostemp writes the chosen name over the X's, so it needs a changeable buffer ending in NUL.
  // The name extends `path`, which keeps both in one directory, as rename does not cross file
  // systems.
  std::vector<char> temporary(path.begin(), path.end());
  for (char c : std::string_view(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  UniqueFd file(mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
  if (!file) return false;
  // Flushed before the rename, so that a crash does not leave the path naming contents that had
  // not reached the disk.
  const bool written = WriteAll(file.Get(), data.Format()) && fsync(file.Get()) == 0;
  const bool closed = file.Close() == 0;
  // Until the rename the old file is untouched; on failure the temporary one is removed and the
  // old stays.
  if (!written || !closed || rename(temporary.data(), path.c_str()) != 0) {
    unlink(temporary.data());
    return false;
  }
  return true;
}

bool SetRegistryValue(std::string_view keyPath, std::string_view name, std::string_view text) {
  return SetRegistryValue(keyPath, RegistryValue::Text(std::string(name), text));
}

bool SetRegistryValue(std::string_view keyPath, RegistryValue value) {
  // Moving out of the captured `value` relies on ChangeMachineRegistry calling `change` at most
  // once.
  return ChangeMachineRegistry(
      [&](RegistryData& data) { data.SetValue(keyPath, std::move(value)); });
}

bool DeleteRegistryValue(std::string_view keyPath, std::string_view name) {
  return ChangeMachineRegistry([&](RegistryData& data) { data.DeleteValue(keyPath, name); });
}

bool DeleteRegistryKey(std::string_view keyPath) {
  return ChangeMachineRegistry([&](RegistryData& data) { data.DeleteKey(keyPath); });
}

}  // namespace norvane::platform
