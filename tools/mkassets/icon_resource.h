// An icon as Windows keeps it in a program's resources: one RT_ICON resource
// per image (a device-independent bitmap of twice the height: the colour
// rows, then the 1-bit transparency mask, both bottom-up) and one
// RT_GROUP_ICON directory that names the images by their RT_ICON ids.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkassets/wizard_icon.h"

namespace norvane::tools {

// The RT_ICON data of one 8-bit image.
std::vector<std::uint8_t> EncodeIconImage(const PaletteIcon& icon);

struct IconDirectoryEntry {
  const PaletteIcon* icon;
  std::uint16_t resourceId;  // its RT_ICON id
  std::uint32_t bytes;       // size of its RT_ICON data
};

// The RT_GROUP_ICON data.
std::vector<std::uint8_t> EncodeIconDirectory(const std::vector<IconDirectoryEntry>& entries);

}  // namespace norvane::tools
