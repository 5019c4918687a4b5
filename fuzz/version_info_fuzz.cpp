// VersionInfo::Parse on arbitrary bytes: keywords anywhere and in any order,
// Shift_JIS lead bytes at the very end, numbers of any size. The text sits in
// a buffer of exactly its size, so that a read past its NUL is caught.
//
// Properties: the model mark is 0 or 3 and 3 only when "HV82TL" is in the
// text; a text without all four keywords gives zero numbers; parsing replaces
// everything (a second text leaves nothing of the first); the order is
// antisymmetric; the display form is "%d-%d". For texts of single-byte
// characters only, where a character search is a byte search, the numbers
// are checked against a reading of the grammar of our own.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "package/version_info.h"

namespace {

using norvane::package::MODEL_MARK;
using norvane::package::VersionInfo;

std::unique_ptr<char[]> Terminated(const std::uint8_t* data, std::size_t size) {
  auto text = std::make_unique<char[]>(size + 1);
  if (size > 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';
  return text;
}

bool SingleByteOnly(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// atoi over text[begin, end), clamped to the 32-bit range.
std::int32_t ReferenceNumber(std::string_view text, std::size_t begin, std::size_t end) {
  if (end <= begin) return 0;
  std::string slice(text.substr(begin, end - begin));
  std::size_t i = slice.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string::npos) return 0;
  long long sign = 1;
  if (slice[i] == '+' || slice[i] == '-') sign = slice[i++] == '-' ? -1 : 1;
  long long value = 0;
  for (; i < slice.size() && slice[i] >= '0' && slice[i] <= '9'; ++i) {
    value = value * 10 + (slice[i] - '0');
    if (value > 1LL << 31) value = 1LL << 31;
  }
  value *= sign;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<std::int32_t>(value);
}

void CheckAgainstReference(std::string_view text, const VersionInfo& info) {
  const std::size_t v = text.find("Version"), rv = text.find("Revision"), rl = text.find("Release"),
                    ch = text.find("$Change");
  FUZZ_CHECK(info.GetModel() == (text.find("HV82TL") != std::string_view::npos ? MODEL_MARK : 0));
  if (v == text.npos || rv == text.npos || rl == text.npos || ch == text.npos) {
    FUZZ_CHECK(info.GetVersion() == 0 && info.GetRevision() == 0 && info.GetRelease() == 0);
    return;
  }
  FUZZ_CHECK(info.GetVersion() == ReferenceNumber(text, v + 7, rv));
  FUZZ_CHECK(info.GetRevision() == ReferenceNumber(text, rv + 8, rl));
  FUZZ_CHECK(info.GetRelease() == ReferenceNumber(text, rl + 7, ch));
}

bool SameFields(const VersionInfo& a, const VersionInfo& b) {
  return a.GetVersion() == b.GetVersion() && a.GetRevision() == b.GetRevision() &&
         a.GetRelease() == b.GetRelease() && a.GetModel() == b.GetModel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto whole = Terminated(data, size);
  const std::string_view text(whole.get());  // up to the first NUL, as the parser reads it
  VersionInfo info(whole.get());

  FUZZ_CHECK(info.GetModel() == 0 || info.GetModel() == MODEL_MARK);
  if (text.find("HV82TL") == text.npos) FUZZ_CHECK(info.GetModel() == 0);
  if (text.find("Version") == text.npos || text.find("Revision") == text.npos ||
      text.find("Release") == text.npos || text.find("$Change") == text.npos) {
    FUZZ_CHECK(info.GetVersion() == 0 && info.GetRevision() == 0 && info.GetRelease() == 0);
  }
  if (SingleByteOnly(text)) CheckAgainstReference(text, info);

  // Parsing replaces every field: the second half parsed over the first is
  // the second half parsed afresh.
  const auto half = Terminated(data + size / 2, size - size / 2);
  VersionInfo reused(whole.get());
  reused.Parse(half.get());
  const VersionInfo fresh(half.get());
  FUZZ_CHECK(SameFields(reused, fresh));

  FUZZ_CHECK(info.Compare(info) == 0);
  const int forward = info.Compare(fresh), backward = fresh.Compare(info);
  FUZZ_CHECK((forward > 0) == (backward < 0) && (forward == 0) == (backward == 0));

  std::string shown = "left over";
  info.GetDisplayText(shown);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%d-%d", info.GetVersion(), info.GetRevision());
  FUZZ_CHECK(shown == expected);
  return 0;
}
