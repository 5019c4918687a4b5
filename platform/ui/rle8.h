// RLE8, the run-length coding of 8-bit bitmaps (BI_RLE8) that the animation
// uses. A frame is a sequence of byte pairs: a count and a palette index (a
// run), or 0 and an escape: 0 end of line, 1 end of bitmap, 2 a delta (two
// more bytes: right, up), n >= 3 that many literal indexes, padded to an even
// length. Lines are coded from the bottom of the picture up.
//
// Pixels are given and taken as width × height palette indexes with rows from
// the top, like a picture.
#pragma once

#include <span>
#include <vector>

#include "platform/win/types.h"

namespace norvane::platform {

// Decodes into `pixels`, which holds the previous frame: what the data skips
// (a delta, the rest of a line, the rest of the picture) keeps its value, so
// delta frames build on the frame before. Writes outside the picture are
// dropped. False when the data ends inside a pair, a delta or a literal run;
// what came before stays decoded.
bool DecodeRle8(std::span<const BYTE> data, int width, int height, std::span<BYTE> pixels);

// Codes every pixel of a frame (a key frame), with runs of three or more and
// literal runs between them.
std::vector<BYTE> EncodeRle8(std::span<const BYTE> pixels, int width, int height);

}  // namespace norvane::platform
