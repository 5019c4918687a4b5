/*
 * Strips a port name from the front: the optional namespace prefix, then COM, then digits to the
 * end.
 */
#include "platform/dev/port_name.h"

namespace norvane::platform {
namespace {

// Only `text` is folded, so `prefix` must be given in upper case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<PortName> ParsePortName(std::string_view name) {
  PortName result;
  if (name.starts_with("\\\\.\\")) {
    result.deviceNamespace = true;
    name.remove_prefix(4);
  }
  if (!StartsWithNoCase(name, "COM")) return std::nullopt;
  name.remove_prefix(3);
  // Five digits at most keep the number within 99999, so it cannot overflow before the range
  // check.
  if (name.empty() || name.size() > 5 || name[0] == '0') return std::nullopt;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    result.number = result.number * 10 + static_cast<unsigned>(c - '0');
  }
  if (result.number > 65535) return std::nullopt;
  return result;
}

}  // namespace norvane::platform
