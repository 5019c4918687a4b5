// Draws the sheet into a cell grid at the places that the layout found.
#pragma once

#include <string>

#include "platform/term/cell_grid.h"
#include "platform/term/half_block.h"
#include "platform/term/layout.h"
#include "platform/term/shell_names.h"

namespace norvane::platform::term {

// The picture cells are computed by the caller (they change only with the
// picture and the layout, not with every frame). `picture` may be empty.
void PaintSheet(const PageView& view, const SheetLayout& layout, const PictureCells& picture,
                CellGrid& grid);

void PaintPicture(const PictureCells& picture, int column, int row, CellGrid& grid);

// Whether the grid has a row outside the dialog, below or above it.
bool HasRowOutside(const SheetLayout& layout);
// One line outside the dialog (below it, else above it; a layout without
// such a row leaves one: HasRowOutside), centred; nothing for an empty text.
void PaintOutsideLine(const SheetLayout& layout, const std::string& text, CellGrid& grid);

// The one line shown on a terminal too small for the dialog.
void PaintTooSmall(CellGrid& grid);
inline constexpr const char* kTooSmallText = "端末が小さすぎます（80×24以上）";

}  // namespace norvane::platform::term
