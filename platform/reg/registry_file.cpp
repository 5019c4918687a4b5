#include "platform/reg/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/fd/unique_fd.h"
#include "platform/prefix/machine_prefix.h"

namespace norvane::platform {
namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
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

// At most `limit` + 1 bytes, so that a file that grew past the limit after
// it was looked at is still found out. False when a read fails.
bool ReadAtMost(int fd, std::uint64_t limit, std::string* text) {
  char buffer[65536];
  while (text->size() <= limit) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit + 1 - text->size()));
    const ssize_t n = read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text->append(buffer, static_cast<std::size_t>(n));
  }
  return true;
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
  *problem = RegistryFileProblem::kNone;
  text->clear();
  if (stamp != nullptr) *stamp = FileStamp{};
  // O_NONBLOCK: opening a FIFO without a writer would wait for one for ever.
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  const int fd = file.Get();
  if (!file) {
    *problem = errno == ENOENT ? RegistryFileProblem::kMissing : RegistryFileProblem::kUnreadable;
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *problem = RegistryFileProblem::kUnreadable;
    return false;
  }
  if (stamp != nullptr) *stamp = StampOf(st);
  if (!S_ISREG(st.st_mode)) {
    *problem = RegistryFileProblem::kNotRegular;
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxRegistryFileSize) {
    *problem = RegistryFileProblem::kTooLarge;
    return false;
  }
  text->reserve(static_cast<std::size_t>(st.st_size));
  const bool read = ReadAtMost(fd, kMaxRegistryFileSize, text);
  if (!read || text->size() > kMaxRegistryFileSize) {
    *problem = read ? RegistryFileProblem::kTooLarge : RegistryFileProblem::kUnreadable;
    text->clear();
    return false;
  }
  return true;
}

RegistryData ReadRegistryFile(const std::string& path, FileStamp* stamp,
                              RegistryFileProblem* problem) {
  std::string text;
  if (!ReadRegistryText(path, &text, stamp, problem)) return {};
  return RegistryData::Parse(text);
}

bool WriteRegistryFile(const std::string& path, const RegistryData& data) {
  if (path.empty()) return false;
  std::vector<char> temporary(path.begin(), path.end());
  for (char c : std::string_view(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  UniqueFd file(mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
  if (!file) return false;
  const bool written = WriteAll(file.Get(), data.Format()) && fsync(file.Get()) == 0;
  const bool closed = file.Close() == 0;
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
