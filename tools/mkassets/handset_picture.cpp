#include "tools/mkassets/handset_picture.h"

#include "tools/mkassets/digit_glyphs.h"

namespace norvane::tools {
namespace {

// Nothing of the handset may be pure white: white is the transparent colour
// of the page's copy, so a white highlight would show the page through.
constexpr Rgb kShadow{205, 208, 214};
constexpr Rgb kOutline{34, 42, 62};
constexpr Rgb kBody{78, 98, 140};
constexpr Rgb kBodyLight{112, 134, 178};
constexpr Rgb kBodyDark{56, 72, 106};
constexpr Rgb kHinge{60, 64, 74};
constexpr Rgb kHingeLight{120, 126, 138};
constexpr Rgb kBezel{22, 24, 30};
constexpr Rgb kLcdTop{176, 214, 236};
constexpr Rgb kLcdBottom{120, 172, 214};
constexpr Rgb kLcdInk{28, 52, 90};
constexpr Rgb kKey{214, 220, 230};
constexpr Rgb kKeyEdge{150, 158, 174};
constexpr Rgb kKeyInk{40, 44, 56};
constexpr Rgb kNavRing{186, 192, 204};
constexpr Rgb kNavCentre{140, 150, 168};
constexpr Rgb kCallKey{70, 160, 90};
constexpr Rgb kEndKey{190, 70, 70};
constexpr Rgb kSlot{24, 28, 40};

constexpr int kLeft = 14;
constexpr int kRight = 67;

Rgb Blend(Rgb a, Rgb b, int num, int den) {
  auto mix = [&](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(x + (y - x) * num / den);
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// One half of the clamshell: outline, body with a lit left edge and a dark
// right edge.
void DrawShell(Canvas<Rgb>& c, int y0, int y1) {
  c.FillRoundRect(kLeft + 2, y0 + 2, kRight + 2, y1 + 2, 10, kShadow);
  c.FillRoundRect(kLeft, y0, kRight, y1, 10, kOutline);
  c.FillRoundRect(kLeft + 1, y0 + 1, kRight - 1, y1 - 1, 9, kBody);
  c.FillRect(kLeft + 3, y0 + 10, kLeft + 5, y1 - 10, kBodyLight);
  c.FillRect(kRight - 5, y0 + 10, kRight - 3, y1 - 10, kBodyDark);
}

void DrawLid(Canvas<Rgb>& c) {
  // Antenna stub behind the lid's top right corner.
  c.FillRoundRect(55, 0, 63, 12, 3, kOutline);
  c.FillRoundRect(56, 1, 62, 11, 2, kHinge);

  DrawShell(c, 4, 134);
  c.FillRoundRect(33, 11, 48, 15, 2, kSlot);  // earpiece

  // Display: bezel, then the lit panel with a soft vertical gradient.
  c.FillRoundRect(19, 20, 62, 110, 4, kBezel);
  for (int y = 24; y < 106; ++y)
    c.FillRect(22, y, 59, y + 1, Blend(kLcdTop, kLcdBottom, y - 24, 82));

  // Status row: signal bars on the left, battery on the right.
  for (int i = 0; i < 4; ++i) c.FillRect(25 + 3 * i, 31 - 2 * i, 27 + 3 * i, 33, kLcdInk);
  c.FillRect(46, 27, 55, 33, kLcdInk);
  c.FillRect(55, 29, 56, 31, kLcdInk);
  c.FillRect(47, 28, 54, 32, kLcdTop);
  c.FillRect(47, 28, 52, 32, kLcdInk);

  // The rewrite screen: a chip with an arrow going into it.
  c.FillRect(31, 50, 50, 52, kLcdInk);
  c.FillRect(39, 52, 42, 66, kLcdInk);
  for (int i = 0; i < 6; ++i) c.FillRect(34 + i, 62 + i, 47 - i, 63 + i, kLcdInk);
  c.FillRect(30, 72, 51, 90, kLcdInk);
  c.FillRect(32, 74, 49, 88, kLcdBottom);
  for (int i = 0; i < 5; ++i) {
    c.FillRect(27, 75 + 3 * i, 30, 76 + 3 * i, kLcdInk);
    c.FillRect(51, 75 + 3 * i, 54, 76 + 3 * i, kLcdInk);
  }
  c.FillRect(26, 97, 55, 100, kLcdInk);  // the progress line under it
  c.FillRect(27, 98, 45, 99, kLcdTop);

  c.FillRect(30, 118, 51, 120, kBodyLight);  // maker's strip
}

void DrawHinge(Canvas<Rgb>& c) {
  c.FillRoundRect(17, 130, 64, 150, 6, kOutline);
  for (int y = 131; y < 149; ++y) {
    const int d = y < 137 ? 137 - y : y - 137;
    c.FillRect(18, y, 63, y + 1, Blend(kHingeLight, kHinge, d, 12));
  }
}

void DrawKey(Canvas<Rgb>& c, int x0, int y0, int x1, int y1, Rgb face) {
  c.FillRoundRect(x0, y0, x1, y1, 3, kKeyEdge);
  c.FillRoundRect(x0, y0, x1, y1 - 1, 3, face);
}

void DrawBase(Canvas<Rgb>& c) {
  DrawShell(c, 146, 275);

  // Soft keys, the navigation key, and the call and end keys.
  DrawKey(c, 19, 158, 31, 166, kKey);
  DrawKey(c, 50, 158, 62, 166, kKey);
  c.FillDisc(40, 170, 10, kKeyEdge);
  c.FillDisc(40, 169, 10, kNavRing);
  c.FillDisc(40, 169, 4, kNavCentre);
  DrawKey(c, 19, 176, 31, 184, kCallKey);
  DrawKey(c, 50, 176, 62, 184, kEndKey);

  static constexpr char kKeys[4][3] = {
      {'1', '2', '3'}, {'4', '5', '6'}, {'7', '8', '9'}, {'*', '0', '#'}};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      const int x = 19 + 15 * col, y = 194 + 17 * row;
      DrawKey(c, x, y, x + 13, y + 14, kKey);
      DrawGlyph(c, x + 5, y + 4, kKeys[row][col], kKeyInk);
    }

  c.FillDisc(40, 266, 1, kSlot);  // microphone
}

}  // namespace

Canvas<Rgb> DrawHandsetPicture() {
  Canvas<Rgb> c(kHandsetPictureWidth, kHandsetPictureHeight, kWhite);
  DrawLid(c);
  DrawBase(c);
  DrawHinge(c);
  return c;
}

}  // namespace norvane::tools
