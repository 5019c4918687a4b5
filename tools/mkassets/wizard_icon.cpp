#include "tools/mkassets/wizard_icon.h"

namespace norvane::tools {
namespace {

enum Ink : std::uint8_t { kClear, kOutline, kBody, kBodyLight, kScreen, kKeys, kArrow, kArrowDark };

std::vector<Rgb> Palette() {
  std::vector<Rgb> palette = {
      {0, 0, 0},        // kClear: under the transparent mask
      {30, 38, 58},     // kOutline
      {78, 98, 140},    // kBody
      {120, 142, 186},  // kBodyLight
      {150, 205, 235},  // kScreen
      {214, 220, 230},  // kKeys
      {60, 180, 80},    // kArrow
      {30, 110, 45},    // kArrowDark
  };
  // The unused entries make a grey ramp, so the palette is a full 256.
  for (int i = static_cast<int>(palette.size()); i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette.push_back({v, v, v});
  }
  return palette;
}

// Drawn on a 32-pixel grid; the 16-pixel image halves every coordinate.
struct Painter {
  Canvas<std::uint8_t>& c;
  int scale;  // 2 for 32 pixels, 1 for 16
  int S(int v) const { return v * scale / 2; }
  void Rect(int x0, int y0, int x1, int y1, std::uint8_t ink) const {
    c.FillRect(S(x0), S(y0), S(x1), S(y1), ink);
  }
  void Round(int x0, int y0, int x1, int y1, int r, std::uint8_t ink) const {
    c.FillRoundRect(S(x0), S(y0), S(x1), S(y1), S(r), ink);
  }
};

}  // namespace

PaletteIcon DrawWizardIcon(int size) {
  PaletteIcon icon{size, Palette(), Canvas<std::uint8_t>(size, size, kClear),
                   Canvas<std::uint8_t>(size, size, 0)};
  const Painter p{icon.colours, size == 32 ? 2 : 1};

  // The handset, a bar phone on the left.
  p.Round(4, 2, 20, 31, 4, kOutline);
  p.Round(6, 4, 18, 29, 2, kBody);
  p.Rect(6, 6, 8, 26, kBodyLight);
  p.Rect(8, 6, 16, 15, kOutline);
  p.Rect(9, 7, 15, 14, kScreen);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      p.Rect(8 + 3 * col, 17 + 4 * row, 10 + 3 * col, 19 + 4 * row, kKeys);

  // The arrow: version up.
  for (int i = 0; i < 6; ++i) p.Rect(25 - i, 3 + i, 27 + i, 5 + i, kArrowDark);
  for (int i = 0; i < 5; ++i) p.Rect(25 - i, 4 + i, 27 + i, 5 + i, kArrow);
  p.Rect(23, 9, 29, 30, kArrowDark);
  p.Rect(24, 9, 28, 29, kArrow);

  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (icon.colours.At(x, y) != kClear) icon.opaque.Set(x, y, 1);
  return icon;
}

}  // namespace norvane::tools
