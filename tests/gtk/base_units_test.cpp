// Dialog units to pixels by the dialog font's base units, as Windows
// converts them: the proportions of the templates at any font size.
#include "platform/gtk/base_units.h"

#include <gtest/gtest.h>

namespace norvane::platform::gtk {
namespace {

TEST(BaseUnitsTest, AverageWidthRoundsAsWindowsRoundsIt) {
  struct {
    int lettersWidth, fontHeight, x, y;
  } cases[] = {
      {312, 12, 6, 12},   // 6.0 a letter
      {338, 17, 7, 17},   // 6.5: up
      {337, 17, 6, 17},   // just under 6.5: down
      {676, 34, 13, 34},  // twice the size (a high-density display's font)
      {0, 0, 6, 12},      // nothing measured: the system's own units
  };
  for (const auto& c : cases) {
    const BaseUnits u = BaseUnitsOf(c.lettersWidth, c.fontHeight);
    EXPECT_EQ(u.x, c.x) << c.lettersWidth;
    EXPECT_EQ(u.y, c.y) << c.fontHeight;
  }
}

TEST(BaseUnitsTest, RectanglesMeetWithoutGaps) {
  const BaseUnits u{7, 17};
  // 60 units of side picture, then a control: x = 60 × 7 / 4 = 105.
  const PixelRect left = ToPixels({0, 0, 60, 8}, u);
  const PixelRect right = ToPixels({60, 8, 211, 165}, u);
  EXPECT_EQ(left.width, 105);
  EXPECT_EQ(right.x, 105);
  EXPECT_EQ(right.y, left.y + left.height);  // 8 × 17 / 8 = 17
  // The edges are rounded, not the sizes: two rectangles that touch in
  // dialog units touch on screen (MulDiv's rounding, halves up).
  EXPECT_EQ(ToPixels({214, 0, 50, 14}, u).x, 375);  // 374.5
  EXPECT_EQ(ToPixels({214, 0, 50, 14}, u).width, 462 - 375);
  EXPECT_EQ(DluToPixelsY(14, u), 30);  // 29.75
}

}  // namespace
}  // namespace norvane::platform::gtk
