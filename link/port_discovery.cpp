/*
 * Finds a COM port number by polling the registry for about ten seconds at most. DiscoverPort
 * picks a pair of keys by mode and in each round searches the full path, then the short one;
 * SearchKey reads the numbered values and PortOfText turns the first usable text into a number. A
 * result of 0 means that no port was found, and a failure cause is then noted. The window is told
 * of the start and the end either way.
 */
#include "link/port_discovery.h"

#include <cstdio>
#include <cstring>

#include "common/messages.h"
#include "platform/clock/clock.h"
#include "platform/diag/failure_cause.h"
#include "platform/diag/port_diagnosis.h"
#include "platform/win/win.h"

namespace norvane::link {
namespace {

constexpr std::uint32_t kSearchLimitMs = 10000;
constexpr int kValuesPerKey = 64;
constexpr std::size_t kTextSize = 260;

struct ModeKeys {
  const char* full;
  const char* shortKey;
};

constexpr ModeKeys kKeys[] = {
    {"SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA", "Enum\\R32\\DATA"},
    {"SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM", "Enum\\R32\\MODEM"},
};

// Reads Port000..Port063 of one key. True when a value named a port, with
// its number (0 included) in *port.
bool SearchKey(const char* path, int* port) {
  char text[kTextSize];
  char name[16];
  for (int i = 0; i < kValuesPerKey; ++i) {
    std::snprintf(name, sizeof name, "%s%03d", "Port", i);
    if (ReadRegistryText(platform::HKEY_LOCAL_MACHINE, path, name, text, sizeof text) &&
        PortOfText(text, port)) {
      return true;
    }
    // The search never sleeps, so messages are handled here, after each value that named no port.
    platform::PumpMessages();
  }
  return false;
}

}  // namespace

bool PortOfText(const char* text, int* port) {
  const char* com = std::strstr(text, "COM");
  if (com == nullptr) return false;
  // atoi's reading, without its overflow: white space, a sign, digits.
  const char* p = com + 3;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long number = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    number = number * 10 + (*p - '0');
    // Tested at each digit, so the number never passes 2559 and cannot overflow. "COM12" gives 12,
    // "COM256" is refused, and "COM" without digits gives 0.
    if (number > 255) return false;
  }
  if (negative && number != 0) return false;
  *port = static_cast<int>(number);
  return true;
}

bool ReadRegistryText(platform::HKEY root, const char* path, const char* value, char* buffer,
                      std::size_t size) {
  if (buffer == nullptr || size == 0) return false;
  platform::HKEY key = nullptr;
  if (platform::RegOpenKeyEx(root, path, 0, platform::KEY_READ, &key) != platform::ERROR_SUCCESS) {
    return false;
  }
  platform::DWORD length = static_cast<platform::DWORD>(size);
  platform::DWORD type = 0;
  const bool read = platform::RegQueryValueEx(key, value, nullptr, &type,
                                              reinterpret_cast<platform::BYTE*>(buffer),
                                              &length) == platform::ERROR_SUCCESS;
  platform::RegCloseKey(key);
  if (!read) return false;
  // A stored text may lack its NUL; with room left, one is added after the bytes read.
  if (length < size) {
    buffer[length] = '\0';
    return true;
  }
  // The value fills the buffer: a text only if it ends in its NUL there.
  return buffer[size - 1] == '\0';
}

std::uint8_t DiscoverPort(int mode, platform::HWND window) {
  const ModeKeys& keys = kKeys[mode == DISCOVER_MODEM ? 1 : 0];
  const std::uint32_t start = platform::GetTickCount();
  platform::SendMessage(window, common::WMU_STATUS, common::PHASE_PORT_SEARCH, 0);
  int result = 0;
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps. The limit is
  // tested only between rounds, so a round under way is finished.
  while (result == 0 && platform::GetTickCount() - start < kSearchLimitMs) {
    int port = 0;
    if (SearchKey(keys.full, &port) && port != 0) {
      result = port;
      break;
    }
    port = 0;
    if (SearchKey(keys.shortKey, &port)) result = port;
  }
  if (result == 0)
    platform::NoteFailureCause(
        platform::MissingPortCause(mode == DISCOVER_MODEM ? "MODEM" : "DATA"));
  platform::SendMessage(window, common::WMU_STATUS, common::PHASE_PORT_SEARCH_END, 0);
  // PortOfText lets through only 0 to 255, so the cast loses nothing.
  return static_cast<std::uint8_t>(result);
}

}  // namespace norvane::link
