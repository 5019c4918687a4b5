#include "sim/model/version_answer.h"

#include <iterator>
#include <string_view>

#include "sim/wire.h"

namespace norvane::sim {

std::vector<std::uint8_t> VersionAnswer(const std::string& versionText) {
  static constexpr std::uint8_t kControls[] = {kSoh, kEot, kAck, kNak, kCan};
  std::vector<std::uint8_t> out = {kAck, 0x00, '\r', '\n'};
  // Control bytes land inside words too (the host must drop them before it
  // searches the text); NULs only stand for spaces.
  const std::size_t n = versionText.size();
  std::size_t control = 0;
  int spaces = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (control < std::size(kControls) && i == (control + 1) * n / (std::size(kControls) + 1)) {
      out.push_back(kControls[control++]);
    }
    const char c = versionText[i];
    out.push_back(c == ' ' && ++spaces % 2 == 0 ? 0x00 : static_cast<std::uint8_t>(c));
  }
  for (const char c : std::string_view("\r\n")) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(kCan);
  out.push_back(0x00);
  for (const char c : std::string_view(">>>")) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace norvane::sim
