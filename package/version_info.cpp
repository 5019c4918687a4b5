/*
 * Finds four marker words in a version text and reads the number after each of the first three, up
 * to the next marker. The numbers then serve for ordering and display.
 */
#include "package/version_info.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "package/code_page_932.h"

namespace norvane::package {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// As atoi reads a number, confined to the slice [begin, begin + length); a
// negative length is an empty slice. Out-of-range values are clamped.
std::int32_t ReadNumber(std::string_view text, std::size_t begin, std::int64_t length) {
  if (length <= 0 || begin >= text.size()) return 0;
  const std::string_view slice = text.substr(begin, static_cast<std::size_t>(length));
  std::size_t i = 0;
  while (i < slice.size() && IsSpace(slice[i])) ++i;
  bool negative = false;
  if (i < slice.size() && (slice[i] == '+' || slice[i] == '-')) negative = slice[i++] == '-';
  // Clamping at every digit also keeps the 64-bit product from overflowing, however many digits
  // follow.
  constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;  // magnitude of INT32_MIN
  std::int64_t magnitude = 0;
  for (; i < slice.size() && slice[i] >= '0' && slice[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (slice[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

// Compares instead of subtracting, which could overflow.
int Sign(std::int32_t a, std::int32_t b) {
  return (a > b) - (a < b);
}

}  // namespace

void VersionInfo::Parse(const char* text) {
  const std::string_view t = text != nullptr ? std::string_view(text) : std::string_view();
  const std::optional<std::size_t> v = FindText932(t, "Version");
  const std::optional<std::size_t> rv = FindText932(t, "Revision");
  const std::optional<std::size_t> rl = FindText932(t, "Release");
  const std::optional<std::size_t> ch = FindText932(t, "$Change");

  // Set before the markers are tested, so a text without them can still name the model.
  model = FindText932(t, "HV82TL") ? MODEL_MARK : 0;
  version = revision = release = 0;
  if (!v || !rv || !rl || !ch) return;

  const auto pos = [](std::size_t p) { return static_cast<std::int64_t>(p); };
  // The 7 and 8 skip the marker words themselves. In "Version 2 Revision 15" the markers lie at 0
  // and 10, so the slice is the 3 characters from 7, " 2 ". Markers out of order give a negative
  // length, which reads as 0.
  version = ReadNumber(t, *v + 7, pos(*rv) - pos(*v) - 7);
  revision = ReadNumber(t, *rv + 8, pos(*rl) - pos(*rv) - 8);
  release = ReadNumber(t, *rl + 7, pos(*ch) - pos(*rl) - 7);
}

// The first field that differs decides: 2-15 is newer than 2-9 whatever their releases.
int VersionInfo::Compare(const VersionInfo& other) const {
  if (version != other.version) return Sign(version, other.version);
  if (revision != other.revision) return Sign(revision, other.revision);
  return Sign(release, other.release);
}

void VersionInfo::GetDisplayText(std::string& out) const {
  // Two 32-bit numbers take at most 11 characters each, so with dash and NUL 24 suffice.
  char text[32];
  std::snprintf(text, sizeof text, "%d-%d", version, revision);
  out = text;
}

}  // namespace norvane::package
