// A 3 × 5 pixel font for the keys drawn on the handset pictures: the digits,
// "*" and "#".
#pragma once

#include <cstdint>

#include "tools/mkassets/canvas.h"

namespace norvane::tools {

// Each row of a glyph is three bits, the leftmost pixel in bit 2.
std::uint8_t GlyphRow(char key, int row);

template <class Pixel>
void DrawGlyph(Canvas<Pixel>& canvas, int x, int y, char key, Pixel ink) {
  for (int row = 0; row < 5; ++row) {
    const std::uint8_t bits = GlyphRow(key, row);
    for (int col = 0; col < 3; ++col)
      if (bits & (4 >> col)) canvas.Set(x + col, y + row, ink);
  }
}

}  // namespace norvane::tools
