/*
 * Looks up one row of a key's pixels in a fixed table; an unknown key or a row outside 0 to 4
 * gives 0, so DrawGlyph sets no pixels for it.
 */
#include "tools/mkassets/digit_glyphs.h"

namespace norvane::tools {

std::uint8_t GlyphRow(char key, int row) {
  static constexpr struct {
    char key;
    std::uint8_t rows[5];
  } kGlyphs[] = {
      {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}},
      {'3', {7, 1, 7, 1, 7}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}},
      {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}},
      {'9', {7, 5, 7, 1, 7}}, {'*', {0, 5, 2, 5, 0}}, {'#', {5, 7, 5, 7, 5}},
  };
  if (row < 0 || row >= 5) return 0;
  for (const auto& glyph : kGlyphs)
    if (glyph.key == key) return glyph.rows[row];
  return 0;
}

}  // namespace norvane::tools
