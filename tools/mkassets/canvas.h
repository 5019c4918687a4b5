// A small raster for drawing the program's pictures: the side picture (RGB),
// the animation's frames and the icon (palette indices). Drawing outside the
// raster is clipped, so shapes may run over its edges.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace norvane::tools {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};

template <class Pixel>
class Canvas {
 public:
  Canvas(int width, int height, Pixel fill)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Pixel p) {
    if (Contains(x, y)) pixels_[Index(x, y)] = p;
  }
  // Rows from the top.
  const std::vector<Pixel>& pixels() const { return pixels_; }

  // [x0, x1) × [y0, y1).
  void FillRect(int x0, int y0, int x1, int y1, Pixel p) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, p);
  }

  // A rectangle with corners cut round with radius r.
  void FillRoundRect(int x0, int y0, int x1, int y1, int r, Pixel p) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (InsideRound(x, y, x0, y0, x1, y1, r)) Set(x, y, p);
  }

  // The one-pixel outline of FillRoundRect's shape.
  void FrameRoundRect(int x0, int y0, int x1, int y1, int r, Pixel p) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!InsideRound(x, y, x0, y0, x1, y1, r)) continue;
        const bool edge = !InsideRound(x - 1, y, x0, y0, x1, y1, r) ||
                          !InsideRound(x + 1, y, x0, y0, x1, y1, r) ||
                          !InsideRound(x, y - 1, x0, y0, x1, y1, r) ||
                          !InsideRound(x, y + 1, x0, y0, x1, y1, r);
        if (edge) Set(x, y, p);
      }
  }

  void FillDisc(int cx, int cy, int r, Pixel p) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, p);
  }

  // Bresenham's line, both ends included.
  void Line(int x0, int y0, int x1, int y1, Pixel p) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Set(x0, y0, p);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  static bool InsideRound(int x, int y, int x0, int y0, int x1, int y1, int r) {
    if (x < x0 || y < y0 || x >= x1 || y >= y1) return false;
    r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
    const int cx = std::clamp(x, x0 + r, x1 - 1 - r);
    const int cy = std::clamp(y, y0 + r, y1 - 1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

}  // namespace norvane::tools
