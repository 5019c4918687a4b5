// What "the page is on screen" means, for the synthetic pages and for the
// program's own templates: every control and every wizard button inside the
// screen, whole (every line of its text) and apart from the others, and every
// text and label drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/term/cell_grid.h"
#include "platform/term/display_width.h"
#include "platform/term/layout.h"
#include "platform/term/painter.h"

namespace norvane::platform::term::testing {

inline bool Inside(const CellRect& inner, const CellRect& outer) {
  return inner.column >= outer.column && inner.row >= outer.row && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

inline bool Overlap(const CellRect& a, const CellRect& b) {
  return a.column < b.Right() && b.column < a.Right() && a.row < b.Bottom() && b.row < a.Bottom();
}

// Whether `text` stands on one of the screen's rows.
inline bool Shows(const CellGrid& grid, const std::string& text) {
  for (int r = 0; r < grid.Rows(); ++r) {
    if (grid.RowText(r).find(text) != std::string::npos) return true;
  }
  return false;
}

// The cell where `text` starts on screen, or {-1, -1}.
inline std::pair<int, int> Find(const CellGrid& grid, const std::string& text) {
  for (int r = 0; r < grid.Rows(); ++r) {
    std::string row;
    std::vector<int> columnOf;  // byte offset in `row` -> column
    for (int c = 0; c < grid.Columns(); ++c) {
      for (std::size_t i = 0; i < grid.At(c, r).glyph.size(); ++i) columnOf.push_back(c);
      row += grid.At(c, r).glyph;
    }
    const std::size_t at = row.find(text);
    if (at != std::string::npos) return {columnOf[at], r};
  }
  return {-1, -1};
}

inline std::string ScreenText(const CellGrid& grid) {
  std::string text;
  for (int r = 0; r < grid.Rows(); ++r) text += grid.RowText(r) + "\n";
  return text;
}

inline void ExpectWholeOnScreen(const PageView& page, int columns, int rows) {
  SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
  const SheetLayout layout = LayoutSheet(page, columns, rows);
  EXPECT_TRUE(layout.complete);
  EXPECT_TRUE(layout.fits);
  for (const ControlPlace& p : layout.controls) {
    const ControlView& c = page.controls[p.index];
    SCOPED_TRACE(c.text.substr(0, 30));
    EXPECT_TRUE(Inside(p.rect, layout.page));
    EXPECT_GE(p.rect.height, c.kind == ControlKind::kEdit ? 3 : 1);
    if (c.kind == ControlKind::kStatic) {
      EXPECT_GE(p.rect.height, static_cast<int>(p.lines.size()));
      for (const std::string& line : p.lines) EXPECT_LE(DisplayWidth(line), p.rect.width);
    }
    for (const ControlPlace& q : layout.controls) {
      if (&p != &q) {
        EXPECT_FALSE(Overlap(p.rect, q.rect)) << page.controls[q.index].text;
      }
    }
  }
  for (const ButtonPlace& b : layout.buttons) {
    EXPECT_TRUE(Inside(b.rect, layout.screen));
    EXPECT_GT(b.rect.row, layout.page.Bottom() - 1);
  }
  EXPECT_TRUE(Inside(layout.picture, layout.page) || layout.picture.width == 0);

  CellGrid grid(columns, rows);
  PaintSheet(page, layout, {}, grid);
  const std::string screen = ScreenText(grid);
  for (const ButtonPlace& b : layout.buttons) {
    EXPECT_NE(screen.find(page.buttons[b.index].label), std::string::npos)
        << page.buttons[b.index].label << "\n"
        << screen;
  }
  for (const ControlPlace& p : layout.controls) {
    if (page.controls[p.index].kind != ControlKind::kStatic) continue;
    for (const std::string& line : p.lines) {
      if (!line.empty()) {
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
      }
    }
  }
}

}  // namespace norvane::platform::term::testing
