/*
 * Keeps a frame as a row-major array of cells and edits it in memory. Drawing goes through
 * Mutable, which widens the row's span in touched_, and Clear uses those spans to find what must
 * be blanked. Put lays out text one character at a time, Fill repeats a single one, and Frame is
 * built from both; they call Unsplit before overwriting, so that covering half of a double-width
 * character blanks its other half. SameRow and CopyCells let a screen find and record what differs
 * between two frames.
 */
#include "platform/term/cell_grid.h"

#include <algorithm>
#include <cstring>

#include "platform/term/display_width.h"

namespace norvane::platform::term {

CellGrid::CellGrid(int columns, int rows)
    : columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      touched_(static_cast<std::size_t>(rows_)) {}

// Neither At nor Mutable checks its arguments: the caller keeps both inside the grid, since a
// column past the end would land in the next row.
const Cell& CellGrid::At(int column, int row) const {
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column)];
}

Cell& CellGrid::Mutable(int column, int row) {
  Span& span = touched_[static_cast<std::size_t>(row)];
  // An empty span is replaced, not widened, because its first of 0 would stretch it to the left
  // edge. Otherwise it covers everything between the writes: columns 3 and 10 give [3, 11).
  if (span.first >= span.last) {
    span = {column, column + 1};
  } else {
    span.first = std::min(span.first, column);
    span.last = std::max(span.last, column + 1);
  }
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column)];
}

CellGlyph& CellGlyph::operator=(std::string_view utf8) {
  const std::size_t n = std::min(utf8.size(), sizeof bytes_);
  // The tail must be zeroed: size() stops at the first 0, and SameRow compares all four bytes, so
  // leftovers of an earlier character would make equal cells differ.
  std::fill(std::copy_n(utf8.data(), n, bytes_), bytes_ + sizeof bytes_, '\0');
  return *this;
}

bool CellGrid::SameRow(const CellGrid& other, int row) const {
  if (other.columns_ != columns_ || other.rows_ != rows_ || row < 0 || row >= rows_) return false;
  const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
  return std::memcmp(cells_.data() + at, other.cells_.data() + at,
                     static_cast<std::size_t>(columns_) * sizeof(Cell)) == 0;
}

void CellGrid::Clear() {
  // Relies on cells outside a row's span being blank already; one written without Mutable would
  // survive the clear.
  for (std::size_t row = 0; row < touched_.size(); ++row) {
    Span& span = touched_[row];
    if (span.first >= span.last) continue;
    const auto start =
        cells_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(columns_));
    std::fill(start + span.first, start + span.last, Cell{});
    span = {};
  }
}

void CellGrid::CopyCells(const CellGrid& from, int row, int first, int last) {
  if (from.columns_ != columns_ || from.rows_ != rows_ || row < 0 || row >= rows_) return;
  first = std::max(first, 0);
  last = std::min(last, columns_);
  // Copies raw cells without Unsplit, so the range must not cut a double-width character;
  // CursesScreen::Show widens its span for this first.
  for (int c = first; c < last; ++c) Mutable(c, row) = from.At(c, row);
}

// Leaves the cell at `column` for the caller to overwrite and repairs only its neighbour. With
// wide characters at 4-5 and 6-7, a new one at 5-6 blanks 4 through the first call and 7 through
// the second.
void CellGrid::Unsplit(int column, int row) {
  Cell& cell = Mutable(column, row);
  if (cell.glyph.empty() && column > 0) {
    Mutable(column - 1, row).glyph = " ";  // the left half loses its right half
  } else if (column + 1 < columns_ && Mutable(column + 1, row).glyph.empty()) {
    Mutable(column + 1, row).glyph = " ";  // a wide character loses its left half
  }
}

int CellGrid::Put(int column, int row, std::string_view utf8, const Style& style, int maxColumns) {
  if (row < 0 || row >= rows_) return 0;
  const int limit = maxColumns < 0 ? columns_ : std::min(columns_, column + maxColumns);
  int x = column;
  Glyph g;
  for (std::size_t at = 0; at < utf8.size();) {
    at = NextGlyph(utf8, at, g);
    if (g.width == 0) continue;  // control characters and combining marks take no cell
    // Stops instead of skipping, so that a later narrow character cannot slip into the gap.
    if (x + g.width > limit) break;
    // Columns left of the grid are counted but not drawn, which keeps the rest in place: "abc" at
    // column -2 shows only "c", at column 0.
    if (x >= 0) {
      Unsplit(x, row);
      if (g.width == 2) Unsplit(x + 1, row);
      Cell& cell = Mutable(x, row);
      cell.glyph = g.bytes;
      cell.style = style;
      if (g.width == 2) {
        Cell& right = Mutable(x + 1, row);
        right.glyph.clear();
        right.style = style;
      }
    }
    x += g.width;
  }
  return x - column;
}

void CellGrid::Fill(int column, int row, int width, int height, std::string_view glyph,
                    const Style& style) {
  Glyph g;
  if (!glyph.empty() && NextGlyph(glyph, 0, g) == glyph.size() && g.width == 1) {
    // One narrow character, the common case (backgrounds, bars, borders):
    // read once, set in every cell.
    for (int y = std::max(row, 0); y < std::min(row + height, rows_); ++y) {
      for (int x = std::max(column, 0); x < std::min(column + width, columns_); ++x) {
        Unsplit(x, y);
        Cell& cell = Mutable(x, y);
        cell.glyph = g.bytes;
        cell.style = style;
      }
    }
    return;
  }
  for (int y = row; y < row + height; ++y) {
    for (int x = column; x < column + width; ++x) {
      // With a limit of one column, Put draws nothing for a double-width character.
      if (x >= 0 && y >= 0 && x < columns_ && y < rows_) Put(x, y, glyph, style, 1);
    }
  }
}

void CellGrid::Frame(int column, int row, int width, int height, const Style& style) {
  if (width < 2 || height < 2) return;
  const int right = column + width - 1;
  const int bottom = row + height - 1;
  // The edges leave out the corners, so a 2 × 2 frame has empty edges and four corners.
  Fill(column + 1, row, width - 2, 1, "─", style);
  Fill(column + 1, bottom, width - 2, 1, "─", style);
  Fill(column, row + 1, 1, height - 2, "│", style);
  Fill(right, row + 1, 1, height - 2, "│", style);
  Put(column, row, "┌", style, 1);
  Put(right, row, "┐", style, 1);
  Put(column, bottom, "└", style, 1);
  Put(right, bottom, "┘", style, 1);
}

void CellGrid::Restyle(int column, int row, int width, const Style& style) {
  if (row < 0 || row >= rows_) return;
  for (int x = std::max(column, 0); x < std::min(column + width, columns_); ++x) {
    // Goes through Mutable even though the glyph stays, since Clear must also undo a style set on
    // a blank cell.
    Mutable(x, row).style = style;
  }
}

std::string CellGrid::RowText(int row) const {
  std::string text;
  for (int x = 0; x < columns_; ++x) text += std::string_view(At(x, row).glyph);
  return text;
}

}  // namespace norvane::platform::term
