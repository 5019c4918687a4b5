/*
 * Works out where the parts of the wizard sheet go in a terminal of a given size, in character
 * cells. LayoutSheet runs the steps in a fixed order: LayoutFrame settles the page area and the
 * horizontal scale, MakeItems wraps the texts to their columns, FitRows looks for a vertical
 * scale, and the Place functions turn the result into rectangles. Columns must come first, as the
 * wrapped line counts decide the heights. Items and placements are relative to the page, the
 * rectangles in the layout to the screen. Controls that do not fit are clipped, and the complete
 * and fits flags tell the caller.
 */
#include "platform/term/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/term/display_width.h"
#include "platform/term/text_wrap.h"

namespace norvane::platform::term {
namespace {

constexpr double kColumnsPerDlu = 1.0 / 4.0;
constexpr double kRowsPerDlu = 1.0 / 8.0;
constexpr int kChromeRows = 3;  // caption, separator, buttons
constexpr int kEditMinRows = 3;

// Halves go up, on the negative side too: 2.5 gives 3 and -2.5 gives -2.
int Round(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

bool IsDrawn(const ControlView& c) {
  return c.visible && c.rect.width > 0 && c.rect.height > 0;
}

bool Flexible(const ControlView& c) {
  return c.kind == ControlKind::kEdit || c.kind == ControlKind::kAnimation ||
         c.kind == ControlKind::kGroupBox;
}

int MinRows(const ControlView& c) {
  switch (c.kind) {
    case ControlKind::kEdit:
      return kEditMinRows;
    case ControlKind::kGroupBox:
      return 2;
    default:
      return 1;
  }
}

// column counts from the page's left edge. index points into view.controls, so it stays valid when
// the items are sorted; lineStarts is filled for edit boxes only.
struct Item {
  std::size_t index;
  int column;
  int width;
  int fixedRows;  // rows that the content needs (non-flexible controls)
  std::vector<std::string> lines;
  std::vector<int> lineStarts;
};

// Content that may use free room to the right of its rectangle: the dialog
// font is narrower than two columns per full-width character.
bool Widens(const ControlView& c) {
  switch (c.kind) {
    case ControlKind::kStatic:
      return !c.centred && !c.sunken;
    case ControlKind::kRadioButton:
    case ControlKind::kCheckBox:
    case ControlKind::kPushButton:
      return true;
    default:
      return false;
  }
}

int ContentWidth(const ControlView& c) {
  switch (c.kind) {
    case ControlKind::kStatic: {
      int widest = 0;
      for (const std::string& line : WrapText(c.text, 10000)) {
        widest = std::max(widest, DisplayWidth(line));
      }
      return widest;
    }
    case ControlKind::kRadioButton:
    case ControlKind::kCheckBox:
      return 4 + DisplayWidth(c.text);
    case ControlKind::kPushButton:
      return DisplayWidth(ButtonFace(c.text));
    default:
      return 0;
  }
}

// The column where the room to the right of control `i` ends: the next
// control beside it (a column apart) or the page's edge.
int RightLimit(const PageView& view, std::size_t i, double columnsPerDlu, int pageWidth) {
  const DluRect& a = view.controls[i].rect;
  int limit = pageWidth;
  for (std::size_t j = 0; j < view.controls.size(); ++j) {
    const ControlView& other = view.controls[j];
    if (j == i || !other.visible || other.rect.width <= 0 || other.rect.height <= 0) continue;
    const DluRect& b = other.rect;
    const bool beside = b.y < a.y + a.height && a.y < b.y + b.height;
    // Two DLU of overlap are tolerated, so a neighbour that starts slightly inside the rectangle
    // still bounds it. One at x 100 with a scale of 0.25 gives a limit of 24, which leaves column
    // 24 blank before it.
    if (beside && b.x >= a.x + a.width - 2) {
      limit = std::min(limit, Round(b.x * columnsPerDlu) - 1);
    }
  }
  return limit;
}

bool OverlapX(const Item& a, const Item& b) {
  return a.column < b.column + b.width && b.column < a.column + a.width;
}

struct Placement {
  std::vector<int> top;
  std::vector<int> height;
  int bottom = 0;
};

Placement Place(const PageView& view, const std::vector<Item>& items, double rowsPerDlu,
                bool minimalFlexible) {
  Placement p;
  p.top.resize(items.size());
  p.height.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ControlView& c = view.controls[items[i].index];
    int height = items[i].fixedRows;
    if (Flexible(c)) {
      height =
          minimalFlexible ? MinRows(c) : std::max(MinRows(c), Round(c.rect.height * rowsPerDlu));
    }
    int top = Round(c.rect.y * rowsPerDlu);
    // Pushes the item below earlier ones that share a column with it, so that rounding cannot make
    // them collide: a two-row text at the top moves a control at 8 DLU from row 1 to row 2. Only
    // earlier items are checked, so the items must be sorted by their y.
    for (std::size_t j = 0; j < i; ++j) {
      if (OverlapX(items[i], items[j])) top = std::max(top, p.top[j] + p.height[j]);
    }
    p.top[i] = top;
    p.height[i] = height;
    p.bottom = std::max(p.bottom, top + height);
  }
  return p;
}

void LayoutMessageBox(const MessageBoxView& box, const CellRect& screen, MessageBoxPlace& out) {
  // The icon stands left of the text, which keeps a column of its own.
  const int iconWidth = box.icon.empty() ? 0 : DisplayWidth(box.icon) + 2;
  int buttonsWidth = 0;
  for (const std::string& label : box.buttons) buttonsWidth += DisplayWidth(ButtonFace(label)) + 2;
  int textWidth = 0;
  for (const std::string& line : WrapText(box.text, 1000)) {
    textWidth = std::max(textWidth, DisplayWidth(line));
  }
  int inner = std::max({textWidth + iconWidth, buttonsWidth, DisplayWidth(box.caption) + 2, 20});
  // The box takes four columns besides its content, so a narrow screen squeezes the text, down to
  // a width of 1.
  inner = std::min(inner, std::max(screen.width - 4, 1));
  out.textColumn = iconWidth;
  out.lines = WrapText(box.text, std::max(inner - iconWidth, 1));
  while (!out.lines.empty() && out.lines.back().empty()) out.lines.pop_back();
  // Lines beyond this are cut off, which leaves the box room for its buttons.
  const int maxLines = std::max(screen.height - 4, 0);
  if (static_cast<int>(out.lines.size()) > maxLines) out.lines.resize(maxLines);
  const int width = inner + 4;
  const int height = static_cast<int>(out.lines.size()) + 4;
  out.box = {screen.column + std::max((screen.width - width) / 2, 0),
             screen.row + std::max((screen.height - height) / 2, 0), std::min(width, screen.width),
             std::min(height, screen.height)};
  // buttonsWidth counts a gap of two after the last button as well, which is taken back here. "[
  // Yes ]" and "[ No ]" make 17, of which 15 are drawn; in a box 24 wide they start (24 - 17 + 2)
  // / 2 = 4 columns in.
  int x = out.box.column + std::max((out.box.width - buttonsWidth + 2) / 2, 1);
  const int row = out.box.Bottom() - 2;
  for (const std::string& label : box.buttons) {
    const int w = DisplayWidth(ButtonFace(label));
    out.buttons.push_back({x, row, w, 1});
    x += w + 2;
  }
}

// The sheet's frame, caption and page area; the horizontal scale.
double LayoutFrame(const PageView& view, int columns, int rows, SheetLayout& layout) {
  layout.screen = {0, 0, std::max(columns, 0), std::max(rows, 0)};
  const int widthDlu = std::max(view.widthDlu, 1);
  const int heightDlu = std::max(view.heightDlu, 1);
  const int naturalColumns = static_cast<int>(std::ceil(widthDlu * kColumnsPerDlu));
  const int naturalRows = static_cast<int>(std::ceil(heightDlu * kRowsPerDlu));

  // A page of 317 by 193 DLU needs 80 by 25 cells, so the frame appears from 82 columns and 30
  // rows on; below either, the sheet takes the whole screen.
  layout.framed = columns >= naturalColumns + 2 && rows >= naturalRows + kChromeRows + 2;
  if (layout.framed) {
    const int w = naturalColumns + 2;
    const int h = naturalRows + kChromeRows + 2;
    layout.sheet = {(columns - w) / 2, (rows - h) / 2, w, h};
    layout.caption = {layout.sheet.column + 1, layout.sheet.row + 1, w - 2, 1};
    layout.page = {layout.sheet.column + 1, layout.sheet.row + 2, naturalColumns, naturalRows};
  } else {
    layout.sheet = layout.screen;
    layout.caption = {0, 0, columns, rows > 0 ? 1 : 0};
    // Without a frame, the caption, separator and buttons still keep their three rows, and the
    // page gets what remains.
    const int pageColumns = std::min(naturalColumns, columns);
    layout.page = {(columns - pageColumns) / 2, 1, pageColumns, std::max(rows - kChromeRows, 0)};
  }
  layout.separatorRow = layout.page.Bottom();
  // The natural width was rounded up, so the quotient can exceed the natural scale; the minimum
  // prevents that. A page of 317 DLU squeezed into 60 columns gets about 0.19 columns per DLU.
  return std::min(kColumnsPerDlu, static_cast<double>(layout.page.width) / widthDlu);
}

// The drawn controls with their columns and texts wrapped to their widths,
// from the top of the page down.
std::vector<Item> MakeItems(const PageView& view, int pageWidth, double columnsPerDlu) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < view.controls.size(); ++i) {
    const ControlView& c = view.controls[i];
    if (!IsDrawn(c)) continue;
    Item item{i, 0, 0, 1, {}, {}};
    item.column = std::min(Round(c.rect.x * columnsPerDlu), std::max(pageWidth - 1, 0));
    // Rounds the right edge and not the width, so that neighbours sharing an edge meet without a
    // gap or overlap: at the natural scale, x 10 and width 52 cover columns 3 to 15, and a control
    // at x 62 starts at 16.
    const int right = std::min(Round((c.rect.x + c.rect.width) * columnsPerDlu), pageWidth);
    item.width = std::max(right - item.column, 1);
    if (Widens(c)) {
      const int wanted = ContentWidth(c);
      if (wanted > item.width) {
        const int room = RightLimit(view, i, columnsPerDlu, pageWidth) - item.column;
        // The room can be smaller than the control's own width, or even negative; its own width is
        // kept then.
        item.width = std::max(item.width, std::min(wanted, room));
      }
    }
    if (c.kind == ControlKind::kStatic) {
      const int textWidth = c.sunken ? std::max(item.width - 2, 1) : item.width;
      item.lines = WrapText(c.text, textWidth);
      item.fixedRows = std::max(static_cast<int>(item.lines.size()), 1);
    } else if (c.kind == ControlKind::kEdit) {
      // Less the border and the scroll bar.
      item.lines = WrapText(c.text, std::max(item.width - 3, 1), &item.lineStarts);
    }
    items.push_back(std::move(item));
  }
  // Place relies on this order. A stable sort keeps controls at the same height in the order of
  // the view.
  std::stable_sort(items.begin(), items.end(), [&view](const Item& a, const Item& b) {
    return view.controls[a.index].rect.y < view.controls[b.index].rect.y;
  });
  return items;
}

// The largest vertical scale, up to the natural one, at which everything fits
// in `height` rows; with none, the smallest placement there is.
Placement FitRows(const PageView& view, const std::vector<Item>& items, int height,
                  double* rowsPerDlu) {
  Placement best = Place(view, items, kRowsPerDlu, false);
  *rowsPerDlu = kRowsPerDlu;
  if (best.bottom <= height) return best;
  double low = 0.0;
  double high = kRowsPerDlu;
  // The fallback if no scale in the search fits: at 0 the items all start from the top row and are
  // stacked only where their columns overlap.
  best = Place(view, items, 0.0, false);
  *rowsPerDlu = 0.0;
  // Bisection: low is 0 or a scale that fitted, high is one that did not. A fitting placement is
  // stored together with its scale, so the two agree on return. The search counts on a larger
  // scale needing no fewer rows.
  for (int i = 0; i < 30; ++i) {
    const double mid = (low + high) / 2;
    Placement p = Place(view, items, mid, false);
    if (p.bottom <= height) {
      low = mid;
      best = std::move(p);
      *rowsPerDlu = mid;
    } else {
      high = mid;
    }
  }
  if (best.bottom > height) {
    best = Place(view, items, 0.0, true);
    *rowsPerDlu = 0.0;
  }
  return best;
}

void PlaceControls(std::vector<Item>& items, const Placement& placement, SheetLayout& layout) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    ControlPlace place;
    place.index = items[i].index;
    const int top = std::min(placement.top[i], layout.page.height);
    // Clips to the page: with 10 rows, an item of 4 rows at row 8 keeps 2, and one that starts at
    // the end or beyond gets height 0.
    const int height = std::max(std::min(placement.height[i], layout.page.height - top), 0);
    place.rect = {layout.page.column + items[i].column, layout.page.row + top, items[i].width,
                  height};
    // The texts are moved out, so the items must not be used for their lines after this.
    place.lines = std::move(items[i].lines);
    place.lineStarts = std::move(items[i].lineStarts);
    layout.controls.push_back(std::move(place));
  }
  // The items came in order from the top down; this restores the order of the view.
  std::sort(layout.controls.begin(), layout.controls.end(),
            [](const ControlPlace& a, const ControlPlace& b) { return a.index < b.index; });
}

// In the strip at the page's left, at the scales of the controls.
void PlaceSidePicture(const PageView& view, double columnsPerDlu, double rowsPerDlu,
                      SheetLayout& layout) {
  if (view.sidePicture == nullptr || view.sidePicture->width <= 0) return;
  // 60 DLU are 15 columns at the natural scale; one is left free, so the picture is at most 14
  // wide.
  const int strip = std::max(Round(60 * columnsPerDlu) - 1, 1);
  const double naturalRowsScale = rowsPerDlu / kRowsPerDlu;
  const int w = std::min(
      std::max(Round(view.sidePicture->width / kPixelsPerColumn * columnsPerDlu / kColumnsPerDlu),
               1),
      strip);
  // The picture shrinks with the rows of the page, but to no less than half, since the vertical
  // scale can be 0.
  const int pictureRows =
      Round(view.sidePicture->height / kPixelsPerRow * std::max(naturalRowsScale, 0.5));
  const int h = std::min(std::max(pictureRows, 1), layout.page.height);
  layout.picture = {layout.page.column, layout.page.row, w, h};
}

// Right-aligned on the last row of the sheet.
void PlaceButtons(const PageView& view, SheetLayout& layout) {
  const int buttonRow = layout.separatorRow + 1;
  const int left = layout.framed ? layout.sheet.column + 1 : layout.sheet.column;
  int x = (layout.framed ? layout.sheet.Right() - 1 : layout.sheet.Right()) - 1;
  // Goes from the right edge to the left, so a hidden button leaves no gap. Testing before the
  // decrement lets the unsigned index stop after 0.
  for (std::size_t i = view.buttons.size(); i-- > 0;) {
    if (!view.buttons[i].visible) continue;
    const int w = DisplayWidth(ButtonFace(view.buttons[i].label));
    x -= w;
    if (x < left) layout.fits = false;  // they would be drawn into each other
    layout.buttons.push_back({i, {std::max(x, 0), buttonRow, w, 1}});
    x -= 2;
  }
  std::reverse(layout.buttons.begin(), layout.buttons.end());
  if (buttonRow >= layout.screen.Bottom()) layout.fits = false;
}

}  // namespace

// Tells whether a layout made for one view also holds for the other. Focus and enabled state are
// left out, because they move nothing; a further field that the layout reads must be added here,
// or its changes would go unnoticed. The terminal's size is not compared, so the caller has to
// watch it.
bool SameLayoutInput(const PageView& a, const PageView& b) {
  if (a.caption != b.caption || a.widthDlu != b.widthDlu || a.heightDlu != b.heightDlu ||
      a.controls.size() != b.controls.size() || a.buttons.size() != b.buttons.size() ||
      a.messageBox.has_value() != b.messageBox.has_value()) {
    return false;
  }
  if ((a.sidePicture == nullptr) != (b.sidePicture == nullptr) ||
      (a.sidePicture != nullptr && (a.sidePicture->width != b.sidePicture->width ||
                                    a.sidePicture->height != b.sidePicture->height))) {
    return false;
  }
  for (std::size_t i = 0; i < a.controls.size(); ++i) {
    const ControlView& x = a.controls[i];
    const ControlView& y = b.controls[i];
    if (x.kind != y.kind || x.rect.x != y.rect.x || x.rect.y != y.rect.y ||
        x.rect.width != y.rect.width || x.rect.height != y.rect.height || x.text != y.text ||
        x.visible != y.visible || x.centred != y.centred || x.sunken != y.sunken) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.buttons.size(); ++i) {
    if (a.buttons[i].which != b.buttons[i].which || a.buttons[i].label != b.buttons[i].label ||
        a.buttons[i].visible != b.buttons[i].visible) {
      return false;
    }
  }
  if (a.messageBox) {
    const MessageBoxView& x = *a.messageBox;
    const MessageBoxView& y = *b.messageBox;
    if (x.caption != y.caption || x.text != y.text || x.buttons != y.buttons || x.icon != y.icon) {
      return false;
    }
  }
  return true;
}

// Button widths are measured on this string, four columns more than the label, so what is drawn
// has to have the same width.
std::string ButtonFace(const std::string& label) {
  return "[ " + label + " ]";
}

SheetLayout LayoutSheet(const PageView& view, int columns, int rows) {
  SheetLayout layout;
  const double columnsPerDlu = LayoutFrame(view, columns, rows, layout);
  std::vector<Item> items = MakeItems(view, layout.page.width, columnsPerDlu);
  double rowsPerDlu = kRowsPerDlu;
  const Placement placement = FitRows(view, items, layout.page.height, &rowsPerDlu);
  layout.complete = placement.bottom <= layout.page.height;
  PlaceControls(items, placement, layout);
  PlaceSidePicture(view, columnsPerDlu, rowsPerDlu, layout);
  PlaceButtons(view, layout);
  // PlaceButtons may have cleared fits already, so the flag is combined here and not overwritten.
  layout.fits = layout.fits && layout.complete && layout.page.height > 0;
  if (view.messageBox) LayoutMessageBox(*view.messageBox, layout.screen, layout.messageBox);
  return layout;
}

}  // namespace norvane::platform::term
