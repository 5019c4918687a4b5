// The side picture on a terminal: each character cell shows two pixels, one
// above the other, with the upper half block "▀" in the upper pixel's colour
// over a background in the lower pixel's colour. White pixels are not drawn,
// so the page background shows through them, as in the wizard's own painting.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shell/pixel_surface.h"

namespace norvane::platform::term {

using shell::kTransparentWhite;
using shell::PixelSurface;

// One half of a cell: a colour, or nothing (the page background).
struct HalfPixel {
  bool drawn = false;
  std::uint32_t rgb = 0;
  bool operator==(const HalfPixel&) const = default;
};

struct PictureCell {
  HalfPixel top;
  HalfPixel bottom;
  bool operator==(const PictureCell&) const = default;
};

// Cells row by row; `columns` × `rows` of them.
struct PictureCells {
  int columns = 0;
  int rows = 0;
  std::vector<PictureCell> cells;
  const PictureCell& At(int column, int row) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column)];
  }
};

// Scales `surface` to `columns` × `rows` cells (2 × rows pixel rows) by
// averaging the pixels that each half covers; a half most of whose pixels are
// white is left undrawn.
PictureCells RenderHalfBlocks(const PixelSurface& surface, int columns, int rows);

// The nearest colour of the xterm 256-colour palette (16-255: the 6×6×6 cube
// and the grey ramp), and of the eight basic colours for terminals without it.
int NearestXtermColour(std::uint32_t rgb);
int NearestBasicColour(std::uint32_t rgb);

}  // namespace norvane::platform::term
