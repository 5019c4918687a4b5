// Draws the sheet into a cell grid at the places that the layout found.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/term/cell_grid.h"
#include "platform/term/half_block.h"
#include "platform/term/layout.h"
#include "platform/term/shell_names.h"

namespace norvane::platform::term {

// The animations' frames as cells, kept from one frame to the next: a clip
// that loops is scaled once for each of its frames, not for every frame drawn.
class FrameCells {
 public:
  const PictureCells& Of(const std::shared_ptr<const PixelSurface>& frame, int columns, int rows);

 private:
  struct Entry {
    std::shared_ptr<const PixelSurface> frame;
    int columns = 0;
    int rows = 0;
    PictureCells cells;
  };
  std::vector<Entry> entries_;
};

// The picture cells are computed by the caller (they change only with the
// picture and the layout, not with every frame). `picture` may be empty.
// `frames`, when given, keeps the animations' frames as cells.
void PaintSheet(const PageView& view, const SheetLayout& layout, const PictureCells& picture,
                CellGrid& grid, FrameCells* frames = nullptr);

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
