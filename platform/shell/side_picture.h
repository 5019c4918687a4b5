// The side picture as the page shows it: the strip along the page's left
// edge (up to x = 60 dialog units, where the controls begin) of the page's
// pixels. The page paints the picture over its background with white left
// out, so the background colour is what the terminal shows as its own
// background: it becomes white, which the half-block renderer leaves undrawn.
#pragma once

#include <optional>

#include "platform/shell/pixel_surface.h"
#include "platform/ui/surface.h"

namespace norvane::platform::shell {

// The strip without its empty columns on the right and rows at the bottom,
// so that the picture keeps its scale; nullopt when nothing is painted there.
std::optional<PixelSurface> SidePictureOf(const Surface& page, COLORREF background);

// Whether two of a page's surfaces hold the same strip (and so the same side
// picture): only the strip is compared, not the page's controls beside it.
bool SameSideStrip(const Surface& a, const Surface& b);

// All of a surface (the animation's frame), as 0xRRGGBB pixels, with the
// page's background colour turned white in the same way: a clip drawn on the
// dialog's face colour blends into the terminal as it blends into the page.
PixelSurface PixelsOf(const Surface& surface, COLORREF background);

}  // namespace norvane::platform::shell
