// Pixels as the front-ends take them from the window tree: the side picture
// and the animation's frames, in 24-bit colour.
#pragma once

#include <cstdint>
#include <vector>

namespace norvane::platform::shell {

// 24-bit pixels, 0xRRGGBB, row by row from the top.
struct PixelSurface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// White is what the page leaves out of its pictures: the background shows there.
inline constexpr std::uint32_t kTransparentWhite = 0xFFFFFF;

}  // namespace norvane::platform::shell
