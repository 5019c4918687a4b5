/*
 * Turns UTF-8 text into Shift_JIS bytes: NULs are refused first, WithCrLf settles the line ends,
 * then iconv converts the whole text in one call, so a failure yields a message and no partial
 * bytes.
 */
#include "tools/mkassets/agreement_text.h"

#include <iconv.h>

#include <cerrno>

namespace norvane::tools {
namespace {

// Dropping each CR and adding one before each LF gives the same result for LF and CR LF input:
// "a\r\nb" and "a\nb" both become "a\r\nb".
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AgreementBytes(std::string_view utf8, std::string* error) {
  if (utf8.find('\0') != std::string_view::npos) {
    *error = "the text holds a NUL";
    return std::nullopt;
  }
  std::string in = WithCrLf(utf8);
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *error = "this system's iconv knows no CP932";
    return std::nullopt;
  }
  // CP932 needs at most two bytes a character and UTF-8 at least one, so twice the input cannot
  // overflow.
  std::vector<std::uint8_t> out(in.size() * 2 + 16);
  char* src = in.data();
  std::size_t srcLeft = in.size();
  char* dst = reinterpret_cast<char*>(out.data());
  std::size_t dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // Saved before iconv_close, which may change errno.
  const int saved = errno;
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) {
    const std::size_t at = in.size() - srcLeft;
    *error = (saved == EILSEQ ? "a character Shift_JIS cannot hold, or bad UTF-8, at byte "
                              : "an incomplete character at byte ") +
             std::to_string(at);
    return std::nullopt;
  }
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace norvane::tools
