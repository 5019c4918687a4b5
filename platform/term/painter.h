// Draws the sheet into a cell grid at the places that the layout found.
#pragma once

#include "platform/term/cell_grid.h"
#include "platform/term/layout.h"
#include "platform/term/page_view.h"

namespace norvane::platform::term {

// The picture cells are computed by the caller (they change only with the
// picture and the layout, not with every frame). `picture` may be empty.
void PaintSheet(const PageView& view, const SheetLayout& layout, const PictureCells& picture,
                CellGrid& grid);

void PaintPicture(const PictureCells& picture, int column, int row, CellGrid& grid);

}  // namespace norvane::platform::term
