// Icon 157, the wizard's icon: a handset with an arrow pointing up, in a
// 32 × 32 and a 16 × 16 image of 256 palette colours.
#pragma once

#include <vector>

#include "tools/mkassets/canvas.h"

namespace norvane::tools {

struct PaletteIcon {
  int size = 0;
  std::vector<Rgb> palette;      // 256 entries
  Canvas<std::uint8_t> colours;  // palette indices
  Canvas<std::uint8_t> opaque;   // 1 where the icon is drawn, 0 where it is transparent
};

// `size` is 32 or 16.
PaletteIcon DrawWizardIcon(int size);

}  // namespace norvane::tools
