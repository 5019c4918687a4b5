#include "platform/term/display_width.h"

#include <locale.h>
#include <wchar.h>

#include <array>
#include <atomic>
#include <cstdint>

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

// Widths found so far, -1 where not yet asked; any thread.
class KnownWidths {
 public:
  KnownWidths() {
    for (auto& width : widths_) width.store(-1, std::memory_order_relaxed);
  }
  std::size_t size() const { return widths_.size(); }
  std::atomic<std::int8_t>& operator[](std::size_t code) { return widths_[code]; }

 private:
  std::array<std::atomic<std::int8_t>, 0x10000> widths_;
};

}  // namespace

int CharWidth(char32_t code) {
  if (code < 0x20 || code == 0x7F) return 0;
  if (code < 0x7F) return 1;
  // The C library's answer, kept for the characters of the basic plane: the
  // screen asks for the same few hundred again for every frame.
  static KnownWidths known;
  if (code < known.size()) {
    const std::int8_t width = known[code].load(std::memory_order_relaxed);
    if (width >= 0) return width;
  }
  const locale_t locale = Utf8Locale();
  int width = -1;
  if (locale != static_cast<locale_t>(0)) {
    const locale_t previous = uselocale(locale);
    width = wcwidth(static_cast<wchar_t>(code));
    uselocale(previous);
  }
  width = width < 0 ? 0 : width > 2 ? 2 : width;
  if (code < known.size())
    known[code].store(static_cast<std::int8_t>(width), std::memory_order_relaxed);
  return width;
}

std::size_t NextGlyph(std::string_view utf8, std::size_t at, Glyph& glyph) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  const int length = SequenceLength(lead);
  char32_t code = 0;
  bool valid = length > 0 && at + static_cast<std::size_t>(length) <= utf8.size();
  if (valid) {
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[at + k]);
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
    glyph.bytes.assign("\xEF\xBF\xBD");
    glyph.code = 0xFFFD;
    glyph.width = CharWidth(0xFFFD);
    return at + 1;
  }
  glyph.bytes.assign(utf8.substr(at, static_cast<std::size_t>(length)));
  glyph.code = code;
  glyph.width = CharWidth(code);
  return at + static_cast<std::size_t>(length);
}

std::vector<Glyph> SplitGlyphs(std::string_view utf8) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(utf8.size());
  Glyph glyph;
  for (std::size_t i = 0; i < utf8.size();) {
    i = NextGlyph(utf8, i, glyph);
    glyphs.push_back(glyph);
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
