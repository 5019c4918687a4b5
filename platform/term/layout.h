// Where the sheet, the page's controls, the side picture, the wizard buttons
// and a message box go on a terminal of a given size. A dialog unit is a
// quarter of a column and an eighth of a row when the terminal is large
// enough; a smaller terminal scales the page down. Horizontally the scale is
// plain; vertically the controls keep their order and never overlap: the gaps
// between them shrink first, so that a page stays whole and usable at 80 × 24.
#pragma once

#include <string>
#include <vector>

#include "platform/term/shell_names.h"

namespace norvane::platform::term {

// A side picture pixel is a sixth of a column wide and a twelfth of a row
// high (the dialog font's base units are 6 × 12 pixels: 4 × 8 dialog units).
inline constexpr double kPixelsPerColumn = 6.0;
inline constexpr double kPixelsPerRow = 12.0;

struct CellRect {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 0;
  bool Contains(int c, int r) const {
    return c >= column && c < column + width && r >= row && r < row + height;
  }
  int Right() const { return column + width; }
  int Bottom() const { return row + height; }
};

struct ControlPlace {
  std::size_t index = 0;  // into PageView::controls
  CellRect rect;
  // Statics: the text wrapped to the width. Edit boxes: all lines of the text.
  std::vector<std::string> lines;
  // Edit boxes: where each of the text's own lines starts in `lines`.
  std::vector<int> lineStarts;
};

struct ButtonPlace {
  std::size_t index = 0;  // into PageView::buttons
  CellRect rect;
};

struct MessageBoxPlace {
  CellRect box;
  std::vector<std::string> lines;
  int textColumn = 0;  // where the lines start within the box's inner width (after the icon)
  std::vector<CellRect> buttons;
};

struct SheetLayout {
  CellRect screen;
  CellRect sheet;
  bool framed = false;  // a border around the sheet (only when there is room)
  CellRect caption;
  CellRect page;
  CellRect picture;  // empty without a side picture
  std::vector<ControlPlace> controls;
  int separatorRow = 0;
  std::vector<ButtonPlace> buttons;
  MessageBoxPlace messageBox;  // box.width 0 without a message box
  // False when the terminal was too small for every line of every control.
  bool complete = true;
  // False when the terminal is too small for the dialog to be usable: a
  // control cut short, or wizard buttons that would overlap.
  bool fits = true;
};

SheetLayout LayoutSheet(const PageView& view, int columns, int rows);

// Whether LayoutSheet places `a` and `b` alike on the same terminal: they
// differ at most in what is drawn at the places (a bar's position, an
// animation's frame, focus, checks, what is enabled, an edit box's first
// line, the box's focused button). Most frames differ from the one before
// only so. Both side pictures must still be there.
bool SameLayoutInput(const PageView& a, const PageView& b);

// The wizard button label as drawn, with its brackets.
std::string ButtonFace(const std::string& label);

}  // namespace norvane::platform::term
