#include "platform/reg/registry_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/dev/machine_prefix.h"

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

RegistryData ReadRegistryFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return {};
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return RegistryData::Parse(text);
}

bool WriteRegistryFile(const std::string& path, const RegistryData& data) {
  if (path.empty()) return false;
  std::vector<char> temporary(path.begin(), path.end());
  for (char c : std::string_view(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  const bool written = WriteAll(fd, data.Format()) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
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
