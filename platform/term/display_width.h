// Display width of text on a terminal: East Asian wide characters take two
// columns, combining marks and control characters none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvane::platform::term {

// One character of a UTF-8 text with its bytes and its width in columns.
struct Glyph {
  std::string bytes;
  char32_t code = 0;
  int width = 0;
};

// Splits UTF-8 text into characters. A malformed sequence becomes U+FFFD.
std::vector<Glyph> SplitGlyphs(std::string_view utf8);
// The character of `utf8` that starts at byte `at` (below its size), into
// `glyph`; the byte after it. A malformed sequence gives U+FFFD and one byte.
std::size_t NextGlyph(std::string_view utf8, std::size_t at, Glyph& glyph);

// Columns that the character takes, as the terminal's C library counts them
// (the same count that the curses library uses to place it): 0, 1 or 2.
int CharWidth(char32_t code);

// Sum of the widths of the characters of a UTF-8 text.
int DisplayWidth(std::string_view utf8);

// The longest prefix of `utf8` whose width is at most `columns`.
std::string FitToWidth(std::string_view utf8, int columns);

}  // namespace norvane::platform::term
