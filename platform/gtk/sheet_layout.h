// The layout of the sheet: each child at the pixel rectangle it was given
// (its dialog template's, converted), whatever the child's own idea of its
// size, as a Windows dialog places its controls; the sheet as large as it
// was told. A label that would wrap taller than its place does not make the
// window grow.
//
// GTK's thread only.
#pragma once

#include "platform/gtk/base_units.h"

// After the platform's headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

namespace norvane::platform::gtk {

// A layout manager for a container whose children are placed by PlaceChild.
GtkLayoutManager* NewSheetLayout();
void SetSheetSize(GtkLayoutManager* layout, int width, int height);
void PlaceChild(GtkWidget* child, const PixelRect& rect);
// Where the child was placed (zero when it was not).
PixelRect PlaceOf(GtkWidget* child);

}  // namespace norvane::platform::gtk
