/*
 * Turns a PageView and the SheetLayout made for it into cells of a CellGrid. PaintSheet clears the
 * grid and then draws from back to front: frame, caption, side picture, controls, separator,
 * wizard buttons, and the message box over them. Places refer to the view's controls and buttons
 * by index, so view and layout must belong together. PaintOutsideLine has to follow PaintSheet,
 * which would otherwise clear its text away. Between frames only the cells kept in FrameCells
 * last.
 */
#include "platform/term/painter.h"

#include <algorithm>

#include "platform/term/display_width.h"

namespace norvane::platform::term {
namespace {

// Frames kept as cells (the version-up's clip has 17).
constexpr std::size_t kKeptFrames = 32;

Style Plain() {
  return {};
}

Style Dim() {
  Style s;
  s.dim = true;
  return s;
}

Style Reverse() {
  Style s;
  s.reverse = true;
  return s;
}

Style Bold() {
  Style s;
  s.bold = true;
  return s;
}

Style ForControl(const ControlView& c) {
  return c.enabled ? Plain() : Dim();
}

// An odd spare column goes to the right: a text of 4 in a width of 11 gets 3 columns before it and
// 4 after. A text wider than the place starts at its left edge.
void PutCentred(CellGrid& grid, const CellRect& r, int row, const std::string& text,
                const Style& style) {
  const int w = DisplayWidth(text);
  grid.Put(r.column + std::max((r.width - w) / 2, 0), row, text, style, r.width);
}

void PaintStatic(const ControlView& c, const ControlPlace& p, CellGrid& grid) {
  const Style style = ForControl(c);
  CellRect text = p.rect;
  if (c.sunken) {
    // The sunken edge: brackets at the sides of its one row.
    if (p.rect.height > 0) {
      grid.Put(p.rect.column, p.rect.row, "[", Dim(), 1);
      grid.Put(p.rect.Right() - 1, p.rect.row, "]", Dim(), 1);
    }
    text = {p.rect.column + 1, p.rect.row, std::max(p.rect.width - 2, 0), p.rect.height};
  }
  const int count = std::min(static_cast<int>(p.lines.size()), text.height);
  for (int i = 0; i < count; ++i) {
    if (c.centred) {
      PutCentred(grid, text, text.row + i, p.lines[static_cast<std::size_t>(i)], style);
    } else {
      grid.Put(text.column, text.row + i, p.lines[static_cast<std::size_t>(i)], style, text.width);
    }
  }
}

void PaintChoice(const ControlView& c, const ControlPlace& p, CellGrid& grid) {
  if (p.rect.height <= 0) return;
  const Style style = ForControl(c);
  const char* mark = c.kind == ControlKind::kRadioButton ? (c.checked ? "(*) " : "( ) ")
                                                         : (c.checked ? "[x] " : "[ ] ");
  const int used = grid.Put(p.rect.column, p.rect.row, mark, style, p.rect.width);
  Style label = style;
  label.reverse = c.focused;
  grid.Put(p.rect.column + used, p.rect.row, c.text, label, p.rect.width - used);
}

void PaintPushButton(const ControlView& c, const ControlPlace& p, CellGrid& grid) {
  if (p.rect.height <= 0) return;
  Style style = ForControl(c);
  style.reverse = c.focused;
  grid.Put(p.rect.column, p.rect.row, ButtonFace(c.text), style, p.rect.width);
}

void PaintEdit(const ControlView& c, const ControlPlace& p, CellGrid& grid) {
  const CellRect& r = p.rect;
  // Three columns are the two borders and the scroll bar, which is why the text gets the width
  // less 3; three rows leave one line, so `inner` is at least 1 below.
  if (r.width < 3 || r.height < 3) return;
  Style border = c.focused ? Bold() : Plain();
  grid.Frame(r.column, r.row, r.width, r.height, border);
  const int inner = r.height - 2;
  const int total = static_cast<int>(p.lines.size());
  // Stops scrolling where the last line reaches the bottom: 40 lines in 10 rows start at 30 at the
  // latest, and a text that fits starts at 0.
  const int first = std::clamp(c.firstLine, 0, std::max(total - inner, 0));
  for (int i = 0; i < inner && first + i < total; ++i) {
    grid.Put(r.column + 1, r.row + 1 + i, p.lines[static_cast<std::size_t>(first + i)],
             ForControl(c), r.width - 3);
  }
  // The scroll bar: a thumb sized and placed by the part of the text in view.
  const int bar = r.Right() - 2;
  grid.Fill(bar, r.row + 1, 1, inner, "░", Dim());
  if (total > inner) {
    // With 10 rows, 40 lines and `first` at 15, the thumb is 100 / 40 = 2 rows and starts at 8 *
    // 15 / 30 = 4. At the last position, 30, it starts at 8 and ends exactly on the bottom row. A
    // very long text still gets a thumb of one row.
    const int thumb = std::max(inner * inner / total, 1);
    const int span = std::max(total - inner, 1);
    const int at = (inner - thumb) * first / span;
    grid.Fill(bar, r.row + 1 + at, 1, thumb, "█", Plain());
  } else {
    grid.Fill(bar, r.row + 1, 1, inner, "█", Dim());
  }
}

void PaintProgress(const ControlView& c, const ControlPlace& p, CellGrid& grid) {
  if (p.rect.height <= 0) return;
  const int position = std::clamp(c.position, 0, 100);
  // Rounds down, so the bar is full only at 100: a width of 40 gives 14 cells at 37 and 39 at 99.
  const int filled = p.rect.width * position / 100;
  grid.Fill(p.rect.column, p.rect.row, filled, 1, "█", Plain());
  grid.Fill(p.rect.column + filled, p.rect.row, p.rect.width - filled, 1, "░", Dim());
}

void PaintAnimation(const ControlView& c, const ControlPlace& p, CellGrid& grid,
                    FrameCells* frames) {
  const CellRect& r = p.rect;
  if (r.height <= 0 || r.width <= 0) return;
  if (c.picture && c.picture->width > 0) {
    if (frames != nullptr) {
      PaintPicture(frames->Of(c.picture, r.width, r.height), r.column, r.row, grid);
    } else {
      PaintPicture(RenderHalfBlocks(*c.picture, r.width, r.height), r.column, r.row, grid);
    }
    return;
  }
  if (!c.playing) return;
  // Without the clip's pixels: a band that runs along the middle row.
  const int band = std::max(r.width / 6, 2);
  const int travel = std::max(r.width - band, 1);
  // The band goes to the right edge and back in 2 * travel frames. At a width of 24 the band is 4
  // and travel 20: frame 20 puts it at offset 20, frame 25 at 40 - 25 = 15.
  const int at = c.frame % (2 * travel);
  const int x = at < travel ? at : 2 * travel - at;
  grid.Fill(r.column + x, r.row + r.height / 2, band, 1, "■", Plain());
}

void PaintGroupBox(const ControlView& c, const ControlPlace& p, CellGrid& grid) {
  grid.Frame(p.rect.column, p.rect.row, p.rect.width, p.rect.height, Dim());
  if (!c.text.empty())
    grid.Put(p.rect.column + 2, p.rect.row, c.text, ForControl(c), std::max(p.rect.width - 4, 0));
}

void PaintMessageBox(const MessageBoxView& view, const MessageBoxPlace& place, CellGrid& grid) {
  const CellRect& b = place.box;
  // Blanks out the page under the box first; cells the box leaves unwritten would otherwise show
  // it.
  grid.Fill(b.column, b.row, b.width, b.height, " ", Plain());
  grid.Frame(b.column, b.row, b.width, b.height, Bold());
  if (!view.caption.empty()) {
    grid.Put(b.column + 2, b.row, " " + view.caption + " ", Bold(), std::max(b.width - 4, 0));
  }
  if (!view.icon.empty()) grid.Put(b.column + 2, b.row + 1, view.icon, Bold(), b.width - 4);
  for (std::size_t i = 0; i < place.lines.size(); ++i) {
    grid.Put(b.column + 2 + place.textColumn, b.row + 1 + static_cast<int>(i), place.lines[i],
             Plain(), std::max(b.width - 4 - place.textColumn, 0));
  }
  for (std::size_t i = 0; i < place.buttons.size() && i < view.buttons.size(); ++i) {
    Style style;
    style.reverse = static_cast<int>(i) == view.focused;
    grid.Put(place.buttons[i].column, place.buttons[i].row, ButtonFace(view.buttons[i]), style,
             place.buttons[i].width);
  }
}

}  // namespace

// The key is the frame's address with the size. Each entry shares ownership of its frame, so while
// it is kept no other surface can take that address and be mistaken for it. The reference returned
// lasts only until the next miss, which may move or drop the entries. `frame` must not be null: a
// miss reads it.
const PictureCells& FrameCells::Of(const std::shared_ptr<const PixelSurface>& frame, int columns,
                                   int rows) {
  for (const Entry& e : entries_) {
    if (e.frame == frame && e.columns == columns && e.rows == rows) return e.cells;
  }
  // Drops everything, not just the oldest. After a resize a clip of 17 frames is added again at
  // the new size: 17 old and 15 new entries make 32, so the 16th new frame clears the list and the
  // clip then fits.
  if (entries_.size() >= kKeptFrames) entries_.clear();
  entries_.push_back({frame, columns, rows, RenderHalfBlocks(*frame, columns, rows)});
  return entries_.back().cells;
}

// One cell carries two pixels, one above the other. With the top drawn, the upper half block takes
// its colour as foreground and the bottom's, if drawn, as background; with only the bottom drawn,
// the lower half block is used. A cell with neither is skipped and keeps what the grid already
// had.
void PaintPicture(const PictureCells& picture, int column, int row, CellGrid& grid) {
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.columns; ++x) {
      const PictureCell& cell = picture.At(x, y);
      Style style;
      if (cell.top.drawn) {
        style.fg = Colour::Rgb(cell.top.rgb);
        if (cell.bottom.drawn) style.bg = Colour::Rgb(cell.bottom.rgb);
        grid.Put(column + x, row + y, "▀", style, 1);
      } else if (cell.bottom.drawn) {
        style.fg = Colour::Rgb(cell.bottom.rgb);
        grid.Put(column + x, row + y, "▄", style, 1);
      }
    }
  }
}

void PaintSheet(const PageView& view, const SheetLayout& layout, const PictureCells& picture,
                CellGrid& grid, FrameCells* frames) {
  grid.Clear();
  if (layout.framed) {
    grid.Frame(layout.sheet.column, layout.sheet.row, layout.sheet.width, layout.sheet.height,
               Plain());
  }
  grid.Fill(layout.caption.column, layout.caption.row, layout.caption.width, layout.caption.height,
            " ", Reverse());
  Style caption = Reverse();
  caption.bold = true;
  grid.Put(layout.caption.column + 1, layout.caption.row, view.caption, caption,
           std::max(layout.caption.width - 2, 0));

  PaintPicture(picture, layout.picture.column, layout.picture.row, grid);

  for (const ControlPlace& place : layout.controls) {
    const ControlView& c = view.controls[place.index];
    switch (c.kind) {
      case ControlKind::kStatic:
        PaintStatic(c, place, grid);
        break;
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
        PaintChoice(c, place, grid);
        break;
      case ControlKind::kPushButton:
        PaintPushButton(c, place, grid);
        break;
      case ControlKind::kEdit:
        PaintEdit(c, place, grid);
        break;
      case ControlKind::kProgress:
        PaintProgress(c, place, grid);
        break;
      case ControlKind::kAnimation:
        PaintAnimation(c, place, grid, frames);
        break;
      case ControlKind::kGroupBox:
        PaintGroupBox(c, place, grid);
        break;
    }
  }

  // Inside a frame the separator spares the side borders: a framed sheet 80 wide at column 0 gets
  // columns 1 to 78.
  const int left = layout.framed ? layout.sheet.column + 1 : layout.sheet.column;
  const int width = layout.framed ? layout.sheet.width - 2 : layout.sheet.width;
  grid.Fill(left, layout.separatorRow, width, 1, "─", Dim());
  for (const ButtonPlace& place : layout.buttons) {
    const ButtonView& b = view.buttons[place.index];
    Style style = b.enabled ? Plain() : Dim();
    // A disabled button is not shown as focused, even if the view says it is.
    style.reverse = b.focused && b.enabled;
    grid.Put(place.rect.column, place.rect.row, ButtonFace(b.label), style, place.rect.width);
  }

  if (view.messageBox) PaintMessageBox(*view.messageBox, layout.messageBox, grid);
}

bool HasRowOutside(const SheetLayout& layout) {
  return layout.sheet.Bottom() < layout.screen.Bottom() || layout.sheet.row > layout.screen.row;
}

void PaintOutsideLine(const SheetLayout& layout, const std::string& text, CellGrid& grid) {
  if (text.empty()) return;
  // A layout made for fewer rows than the grid has leaves the rows below.
  const int row = layout.sheet.Bottom() < grid.Rows() ? layout.sheet.Bottom()
                  : layout.sheet.row > 0              ? layout.sheet.row - 1
                                                      : -1;
  if (row < 0) return;  // nowhere outside the dialog: the caption is not overwritten
  const int width = DisplayWidth(text);
  // A text wider than the grid starts at column 0 and is cut at the right edge.
  const int column = std::max((grid.Columns() - width) / 2, 0);
  grid.Put(column, row, text, Dim(), grid.Columns() - column);
}

void PaintTooSmall(CellGrid& grid) {
  grid.Clear();
  grid.Put(0, 0, kTooSmallText, Bold(), grid.Columns());
}

}  // namespace norvane::platform::term
