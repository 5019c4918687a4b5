// AVI clips for the animation control: a RIFF "AVI " file with one video
// stream of 8-bit RLE-coded frames (hdrl/avih, strl/strh "vids", strf with a
// BITMAPINFOHEADER of compression BI_RLE8 and its palette, movi with "##dc"
// frame chunks, directly or in "rec " lists; idx1 and other chunks are
// skipped). The parser is bounds-checked and refuses anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/surface.h"

namespace norvane::platform {

struct PaletteEntry {
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
  bool operator==(const PaletteEntry&) const = default;
};

inline constexpr int kMaxAviSide = 4096;

struct AviClip {
  int width = 0;
  int height = 0;
  // avih's dwMicroSecPerFrame, else the stream's scale / rate.
  std::uint32_t microSecPerFrame = 0;
  std::vector<PaletteEntry> palette;      // always 256 entries
  std::vector<std::vector<BYTE>> frames;  // RLE8 data; empty: the previous frame again
};

std::optional<AviClip> ParseRle8Avi(std::span<const BYTE> data);

// Turns frames into pictures. Frames are decoded in order, each on the one
// before (delta frames); going back starts again from frame 0.
class AviFrameDecoder {
 public:
  explicit AviFrameDecoder(const AviClip* clip);

  // The picture of frame `index` (clamped to the clip's frames). Each frame
  // is decoded and coloured once: a clip that loops, or plays on a sped-up
  // clock, is shown again from the pictures already made.
  const Surface& Frame(int index);
  // Palette indexes of the last decoded frame, rows from the top.
  const std::vector<BYTE>& Indexes() const { return indexes_; }

 private:
  const AviClip* clip_;
  std::vector<BYTE> indexes_;
  int decoded_ = -1;
  std::vector<Surface> pictures_;  // by frame; empty until first shown
};

}  // namespace norvane::platform
