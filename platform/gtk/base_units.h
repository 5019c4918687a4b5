// Dialog units to pixels, as Windows converts them for a dialog: from the
// base units of the dialog's font, baseX the average width of the 52 Latin
// letters and baseY the height of the font, x = dlu × baseX / 4 and
// y = dlu × baseY / 8 (rounded as MulDiv rounds). The proportions of the
// templates so hold at any font size.
#pragma once

#include "platform/shell/page_view.h"

namespace norvane::platform::gtk {

struct BaseUnits {
  int x = 6;
  int y = 12;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The base units from the width of "A…Za…z" and the font's height in pixels.
BaseUnits BaseUnitsOf(int latinLettersWidth, int fontHeight);
int DluToPixelsX(int dlu, const BaseUnits& units);
int DluToPixelsY(int dlu, const BaseUnits& units);
PixelRect ToPixels(const shell::DluRect& rect, const BaseUnits& units);

// The 52 letters whose average width is baseX.
inline constexpr const char* kLatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace norvane::platform::gtk
