// AVI 147, the animation of the version-up page: data moving along the cable
// from the PC to the handset. 17 frames of 260 × 40 palette pixels that loop
// without a seam; the background is the dialog's face colour, so the clip
// sits on the page without a frame.
#pragma once

#include <vector>

#include "tools/mkassets/canvas.h"

namespace norvane::tools {

inline constexpr int kClipWidth = 260;
inline constexpr int kClipHeight = 40;
inline constexpr int kClipFrames = 17;
inline constexpr int kClipFrameMs = 100;

struct PaletteClip {
  std::vector<Rgb> palette;  // index 0 is the background
  std::vector<Canvas<std::uint8_t>> frames;
};

PaletteClip DrawTransferClip();

}  // namespace norvane::tools
