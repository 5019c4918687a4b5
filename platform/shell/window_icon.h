// The sheet's icon as a desktop window shows it: the largest image of its
// icon resource decoded (the device-independent bitmap with its colour rows,
// then its 1-bit transparency mask, both bottom-up) into pixels with alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/ui_types.h"

namespace norvane::platform::shell {

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB, row by row from the top
};

// User-interface thread. nullopt for no icon or one whose image this does
// not read (1, 4, 8, 24 and 32 bits a pixel are read).
std::optional<IconPixels> IconPixelsOf(HICON icon);

// One RT_ICON image's data.
std::optional<IconPixels> DecodeIconImage(const std::uint8_t* data, std::size_t size);

}  // namespace norvane::platform::shell
