#include "platform/term/display_width.h"

#include <locale.h>
#include <wchar.h>

namespace norvane::platform::term {
namespace {

// wcwidth() answers by the calling thread's character type; the program may
// run under a locale that is not UTF-8, so ask a UTF-8 one explicitly.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

// Byte count of a UTF-8 sequence that starts with `lead`, 0 if it cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

int CharWidth(char32_t code) {
  if (code < 0x20 || code == 0x7F) return 0;
  if (code < 0x7F) return 1;
  const locale_t locale = Utf8Locale();
  int width = -1;
  if (locale != static_cast<locale_t>(0)) {
    const locale_t previous = uselocale(locale);
    width = wcwidth(static_cast<wchar_t>(code));
    uselocale(previous);
  }
  if (width < 0) return 0;
  return width > 2 ? 2 : width;
}

std::vector<Glyph> SplitGlyphs(std::string_view utf8) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = SequenceLength(lead);
    char32_t code = 0;
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    if (valid) {
      code = length == 1 ? lead : lead & (0x7F >> length);
      for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        code = (code << 6) | (next & 0x3F);
      }
      // Overlong forms and surrogates are not characters.
      if (valid && ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
                    (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
        valid = false;
      }
    }
    if (!valid) {
      glyphs.push_back({"\xEF\xBF\xBD", 0xFFFD, CharWidth(0xFFFD)});
      ++i;
      continue;
    }
    glyphs.push_back(
        {std::string(utf8.substr(i, static_cast<std::size_t>(length))), code, CharWidth(code)});
    i += static_cast<std::size_t>(length);
  }
  return glyphs;
}

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  for (const Glyph& g : SplitGlyphs(utf8)) width += g.width;
  return width;
}

std::string FitToWidth(std::string_view utf8, int columns) {
  std::string out;
  int used = 0;
  for (const Glyph& g : SplitGlyphs(utf8)) {
    if (used + g.width > columns) break;
    used += g.width;
    out += g.bytes;
  }
  return out;
}

}  // namespace norvane::platform::term
