// The wizard's icon read back from the program's resources, for the desktop's
// icon theme: the RT_GROUP_ICON directory, each RT_ICON image decoded into
// RGBA, and whole-factor enlargements of it (the images are pixel art, so
// nearest neighbour keeps them sharp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace norvane::tools {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, four bytes a pixel
  bool operator==(const RgbaImage&) const = default;
};

struct IconDirectoryImage {
  int size = 0;                  // width and height in pixels
  std::uint16_t resourceId = 0;  // its RT_ICON id
};

// The images that an RT_GROUP_ICON names; nothing when the data is not an
// icon directory or is cut short.
std::optional<std::vector<IconDirectoryImage>> ParseIconDirectory(
    std::span<const std::uint8_t> data);

// One RT_ICON image of 8 bits a pixel (the kind the program carries): the
// palette colours, transparent where the mask lets the background through.
// Nothing for another depth, a compressed image or data cut short.
std::optional<RgbaImage> DecodeIconImage(std::span<const std::uint8_t> data);

// Every pixel becomes a square of factor × factor.
RgbaImage ScaleUp(const RgbaImage& image, int factor);

}  // namespace norvane::tools
