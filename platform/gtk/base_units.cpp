/*
 * Scales dialog units to pixels: BaseUnitsOf reduces the measured font to two base units, and the
 * conversions multiply by them through one rounding helper.
 */
#include "platform/gtk/base_units.h"

namespace norvane::platform::gtk {
namespace {

// MulDiv's rounding: to the nearest, halves away from zero.
int MulDivRound(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  // Division truncates toward zero, so a negative product is rounded by its magnitude: -7 × 6 / 4
  // gives -11.
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

}  // namespace

BaseUnits BaseUnitsOf(int latinLettersWidth, int fontHeight) {
  BaseUnits u;
  // Windows rounds the average: (width / 26 + 1) / 2.
  u.x = latinLettersWidth > 0 ? (latinLettersWidth / 26 + 1) / 2 : 6;
  u.y = fontHeight > 0 ? fontHeight : 12;
  // Letter widths 1 to 25 come out as 0 above.
  if (u.x < 1) u.x = 1;
  return u;
}

int DluToPixelsX(int dlu, const BaseUnits& units) {
  return MulDivRound(dlu, units.x, 4);
}

int DluToPixelsY(int dlu, const BaseUnits& units) {
  return MulDivRound(dlu, units.y, 8);
}

PixelRect ToPixels(const shell::DluRect& rect, const BaseUnits& units) {
  const int left = DluToPixelsX(rect.x, units);
  const int top = DluToPixelsY(rect.y, units);
  // Subtracting converted edges keeps adjoining rectangles touching: x 1, width 1, base 6 gives 3
  // - 2 = 1, not 2.
  return {left, top, DluToPixelsX(rect.x + rect.width, units) - left,
          DluToPixelsY(rect.y + rect.height, units) - top};
}

}  // namespace norvane::platform::gtk
