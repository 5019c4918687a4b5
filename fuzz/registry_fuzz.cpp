// The registry reader on arbitrary system.reg text, and DiscoverPort on what
// it yields.
//
// Properties: what the reader makes of a text it makes again of its own
// written form (Format, then Parse); the file reader agrees with the parser;
// and one pass of DiscoverPort finds exactly the port that the values
// Port000 to Port063 of its two keys name, by the rules of the search:
// the full key first, the lowest value that holds "COM" decides, a number 0
// in the full key hands over to the short key, a value that does not fit the
// 260-byte buffer with its NUL is no text.
//
// The clock of this target makes every registry read cost ten seconds, so
// that a search ends after its first pass: a fuzz input costs 128 reads of
// the file, not the 10,000 that ten seconds of 1 ms reads would.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/messages.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_prefix.h"
#include "link/port_discovery.h"
#include "platform/clock/clock.h"
#include "platform/reg/registry_data.h"
#include "platform/reg/registry_file.h"
#include "platform/win/win.h"

namespace {

using namespace norvane;
using namespace norvane::platform;

class CostlyReadsClock final : public Clock {
 public:
  std::uint64_t Now() override { return now_; }
  void Sleep(std::uint32_t ms) override { now_ += ms; }
  bool WaitIdle(std::uint64_t deadline) override {
    if (deadline != kForever && deadline > now_) now_ = deadline;
    return false;
  }
  void Notify() override {}
  void Elapse(std::uint32_t) override { now_ += 10000; }

 private:
  std::uint64_t now_ = 0;
};

class PhaseWindow : public WindowProcedure {
 public:
  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
    if (message == common::WMU_STATUS) phases.push_back(static_cast<int>(wParam));
    return 0;
  }
  std::vector<int> phases;
};

// The port a text names, read with the C library's strtol: "COM", white
// space, a sign, digits. Numbers that are no port number name nothing.
bool ReferencePort(const char* text, int* port) {
  const char* com = std::strstr(text, "COM");
  if (com == nullptr) return false;
  errno = 0;
  const long number = std::strtol(com + 3, nullptr, 10);
  if (number < 0 || number > 255 || errno == ERANGE) return false;
  *port = static_cast<int>(number);
  return true;
}

bool ReferenceKey(const RegistryData& data, const std::string& path, int* port) {
  if (!data.HasKey(path)) return false;
  for (int i = 0; i < 64; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Port%03d", i);
    const RegistryValue* value = data.FindValue(path, name);
    if (value == nullptr || value->data.size() > 260) continue;
    if (value->data.size() == 260 && value->data.back() != 0) continue;
    const std::string text(value->data.begin(), value->data.end());  // up to its first NUL
    if (ReferencePort(text.c_str(), port)) return true;
  }
  return false;
}

int ReferencePass(const RegistryData& data, const char* kind) {
  int port = 0;
  if (ReferenceKey(data, std::string("SYSTEM\\CurrentControlSet\\Enum\\R32\\") + kind, &port) &&
      port != 0) {
    return port;
  }
  port = 0;
  return ReferenceKey(data, std::string("Enum\\R32\\") + kind, &port) ? port : 0;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::FuzzPrefix prefix;
  static ScopedClock clock(std::make_shared<CostlyReadsClock>());

  const std::string text(reinterpret_cast<const char*>(data), size);
  const RegistryData parsed = RegistryData::Parse(text);
  const std::string written = parsed.Format();
  FUZZ_CHECK(RegistryData::Parse(written).Format() == written);

  WriteFile(prefix.RegistryFile(), data, size);
  FUZZ_CHECK(ReadRegistryFile(prefix.RegistryFile()).Format() == written);

  // One mode per input (by the parity of its length): a search costs 128
  // reads of the file.
  const bool modem = size % 2 == 1;
  PhaseWindow phases;
  const HWND window = CreateWindowHandle(&phases);
  const int port = link::DiscoverPort(modem ? link::DISCOVER_MODEM : link::DISCOVER_DATA, window);
  DestroyWindow(window);
  FUZZ_CHECK(port == ReferencePass(parsed, modem ? "MODEM" : "DATA"));
  const std::vector<int> expected{common::PHASE_PORT_SEARCH, common::PHASE_PORT_SEARCH_END};
  FUZZ_CHECK(phases.phases == expected);
  return 0;
}
