// Writes RLE8 AVI clips that the animation control plays: one video stream
// ("vids", handler "mrle", BI_RLE8 with its palette), the frames in a movi
// list as "00dc" chunks, and an idx1 index. For tests, and for the tool that
// makes the program's animation at build time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/avi.h"

namespace norvane::tools {

using platform::BYTE;
using platform::PaletteEntry;

struct AviFormat {
  int width = 0;
  int height = 0;
  std::uint32_t microSecPerFrame = 100000;
  std::vector<PaletteEntry> palette;  // at most 256 entries
};

// Frames already RLE8-coded (an empty one is a dropped frame: the previous
// picture again).
std::vector<BYTE> WriteRle8Avi(const AviFormat& format,
                               const std::vector<std::vector<BYTE>>& codedFrames);

// Frames as width × height palette indexes, rows from the top; each is coded
// whole (a key frame).
std::vector<BYTE> WriteRle8AviFromFrames(const AviFormat& format,
                                         const std::vector<std::vector<BYTE>>& frames);

}  // namespace norvane::tools
