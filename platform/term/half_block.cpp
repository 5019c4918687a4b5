/*
 * Turns a pixel picture into half-cell colours and maps RGB colours to terminal palette numbers.
 * RenderHalfBlocks divides the surface with Span, two vertical halves to a cell row, and has
 * Sample average the pixels under each half. The two Nearest functions are independent of that
 * step and compare candidates by Distance.
 */
#include "platform/term/half_block.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace norvane::platform::term {
namespace {

int Red(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xFF);
}
int Green(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xFF);
}
int Blue(std::uint32_t rgb) {
  return static_cast<int>(rgb & 0xFF);
}

// A weighted squared distance, good only for comparing. Its largest value, 9 × 255² = 585225, fits
// an int.
int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = Red(a) - Red(b);
  const int dg = Green(a) - Green(b);
  const int db = Blue(a) - Blue(b);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The half that covers source pixels [x0, x1) × [y0, y1).
HalfPixel Sample(const PixelSurface& s, int x0, int x1, int y0, int y1) {
  long r = 0;
  long g = 0;
  long b = 0;
  long coloured = 0;
  long total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      ++total;
      // The top byte is masked off, so it affects neither the comparison with white nor the mean.
      const std::uint32_t p = s.At(x, y) & 0xFFFFFF;
      if (p == kTransparentWhite) continue;
      ++coloured;
      r += Red(p);
      g += Green(p);
      b += Blue(p);
    }
  }
  // Half coloured is enough: 2 of 4 pixels draw, 1 of 4 does not. Past this line `coloured` is at
  // least 1, so the mean cannot divide by zero.
  if (total == 0 || coloured * 2 < total) return {};
  const auto mean = [coloured](long sum) { return static_cast<std::uint32_t>(sum / coloured); };
  return {true, (mean(r) << 16) | (mean(g) << 8) | mean(b)};
}

// Source span [first, last) of target index `i` of `count` over `size`.
std::pair<int, int> Span(int i, int count, int size) {
  // Neighbouring spans meet without gaps when shrinking: 3 pixels over 2 targets give [0, 1) and
  // [1, 3). The product is taken as long before dividing.
  const int first = static_cast<int>(static_cast<long>(i) * size / count);
  int last = static_cast<int>(static_cast<long>(i + 1) * size / count);
  // When enlarging, a span can come out empty and is given one pixel, so pixels repeat: 2 over 4
  // targets are read as 0, 0, 1, 1.
  if (last <= first) last = std::min(first + 1, size);
  return {first, last};
}

}  // namespace

PictureCells RenderHalfBlocks(const PixelSurface& surface, int columns, int rows) {
  PictureCells out;
  // An unusable size or too short a pixel buffer gives a result with no cells and zero dimensions;
  // Span divides by the counts and Sample reads without a check of its own.
  if (columns <= 0 || rows <= 0 || surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() <
          static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(surface.height)) {
    return out;
  }
  out.columns = columns;
  out.rows = rows;
  out.cells.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  const int halves = rows * 2;
  for (int row = 0; row < rows; ++row) {
    // With 10 rows over 100 pixels there are 20 halves, so row 3 takes pixels 30-34 above and
    // 35-39 below.
    const auto [top0, top1] = Span(row * 2, halves, surface.height);
    const auto [bottom0, bottom1] = Span(row * 2 + 1, halves, surface.height);
    for (int column = 0; column < columns; ++column) {
      const auto [x0, x1] = Span(column, columns, surface.width);
      PictureCell& cell = out.cells[static_cast<std::size_t>(row) * columns + column];
      cell.top = Sample(surface, x0, x1, top0, top1);
      cell.bottom = Sample(surface, x0, x1, bottom0, bottom1);
    }
  }
  return out;
}

int NearestXtermColour(std::uint32_t rgb) {
  static constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  const auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      // The strict comparison keeps the lower level on a tie: 115 lies 20 from both 95 and 135 and
      // gives 95.
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    }
    return best;
  };
  const int ri = level(Red(rgb));
  const int gi = level(Green(rgb));
  const int bi = level(Blue(rgb));
  const std::uint32_t cube = (static_cast<std::uint32_t>(kLevels[ri]) << 16) |
                             (static_cast<std::uint32_t>(kLevels[gi]) << 8) |
                             static_cast<std::uint32_t>(kLevels[bi]);
  const int mean = (Red(rgb) + Green(rgb) + Blue(rgb)) / 3;
  // Adding 5 rounds to the nearest grey step, and the clamp holds very light means at the last
  // one. For 0x808080 the mean 128 gives index 12, whose level is exactly 128, so the result is
  // 244.
  const int greyIndex = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const auto greyLevel = static_cast<std::uint32_t>(8 + 10 * greyIndex);
  const std::uint32_t grey = (greyLevel << 16) | (greyLevel << 8) | greyLevel;
  // A tie goes to the cube: 0xFF8700 matches it exactly at levels 5, 2 and 0, giving 208.
  if (Distance(rgb, grey) < Distance(rgb, cube)) return 232 + greyIndex;
  return 16 + 36 * ri + 6 * gi + bi;
}

int NearestBasicColour(std::uint32_t rgb) {
  // Curses numbering: black, red, green, yellow, blue, magenta, cyan, white.
  static constexpr std::array<std::uint32_t, 8> kBasic = {0x000000, 0xAA0000, 0x00AA00, 0xAAAA00,
                                                          0x0000AA, 0xAA00AA, 0x00AAAA, 0xC0C0C0};
  // The result is the position in kBasic, so the table's order must stay that of the curses colour
  // numbers.
  int best = 0;
  for (int i = 1; i < 8; ++i) {
    if (Distance(rgb, kBasic[i]) < Distance(rgb, kBasic[best])) best = i;
  }
  return best;
}

}  // namespace norvane::platform::term
