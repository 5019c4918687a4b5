// Bitmap 146, the side picture of every page: the opened handset on a white
// background, which the pages copy with white as the transparent colour.
#pragma once

#include "tools/mkassets/canvas.h"

namespace norvane::tools {

inline constexpr int kHandsetPictureWidth = 81;
inline constexpr int kHandsetPictureHeight = 279;

Canvas<Rgb> DrawHandsetPicture();

}  // namespace norvane::tools
