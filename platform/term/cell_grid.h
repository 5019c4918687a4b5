// The screen as a grid of character cells, drawn in memory first: the painter
// writes here, the curses screen copies it to the terminal, and tests read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace norvane::platform::term {

// A colour, or the terminal's default.
struct Colour {
  bool set = false;
  std::uint8_t unused[3] = {};  // so that a cell has no byte left undefined
  std::uint32_t rgb = 0;
  static Colour Rgb(std::uint32_t value) {
    Colour c;
    c.set = true;
    c.rgb = value;
    return c;
  }
  bool operator==(const Colour&) const = default;
};

struct Style {
  Colour fg;
  Colour bg;
  bool bold = false;
  bool dim = false;
  bool reverse = false;
  bool underline = false;
  bool operator==(const Style&) const = default;
};

// One character in UTF-8 (at most four bytes, none of them 0; a longer text
// is cut), kept in the cell itself: a frame is four thousand cells or so,
// cleared, painted and compared with the one before for every frame, and a
// cell that holds its bytes costs none of that an allocation or a pointer to
// follow. The bytes after the character are 0.
class CellGlyph {
 public:
  CellGlyph() = default;  // a blank
  CellGlyph(std::string_view utf8) { *this = utf8; }
  CellGlyph& operator=(std::string_view utf8);

  std::size_t size() const {
    std::size_t n = 0;
    while (n < sizeof bytes_ && bytes_[n] != 0) ++n;
    return n;
  }
  bool empty() const { return bytes_[0] == 0; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  void clear() { *this = std::string_view(); }
  operator std::string_view() const { return {bytes_, size()}; }

  bool operator==(const CellGlyph& other) const = default;
  friend bool operator==(const CellGlyph& a, std::string_view b) {
    return std::string_view(a) == b;
  }
  friend bool operator==(const CellGlyph& a, const std::string& b) {
    return std::string_view(a) == b;
  }
  friend bool operator==(const CellGlyph& a, const char* b) { return std::string_view(a) == b; }

 private:
  char bytes_[4] = {' ', 0, 0, 0};
};

struct Cell {
  // The character; empty for the right half of a double-width one.
  CellGlyph glyph;
  Style style;
  bool operator==(const Cell&) const = default;
};
// Every byte of a cell is defined, so that rows compare as memory (SameRow).
static_assert(sizeof(Cell) == 24 && std::has_unique_object_representations_v<Cell>);

class CellGrid {
 public:
  CellGrid(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const Cell& At(int column, int row) const;

  void Clear();
  // Writes UTF-8 text from (column, row), clipped to the grid and to
  // `maxColumns` columns (-1: the grid's edge). A double-width character that
  // does not fit whole is not drawn. Returns the columns written.
  int Put(int column, int row, std::string_view utf8, const Style& style = {}, int maxColumns = -1);
  void Fill(int column, int row, int width, int height, std::string_view glyph, const Style& style);
  // A frame of box-drawing characters around the rectangle's edge.
  void Frame(int column, int row, int width, int height, const Style& style);
  // Whether `row` holds the same cells in both grids (of the same size).
  bool SameRow(const CellGrid& other, int row) const;
  // Copies cells [first, last) of `row` from `from`, a grid of the same size.
  void CopyCells(const CellGrid& from, int row, int first, int last);
  // Changes the style of cells already drawn (focus, reverse video).
  void Restyle(int column, int row, int width, const Style& style);

  // The text of one row (double-width characters once), for tests and logs.
  std::string RowText(int row) const;

 private:
  Cell& Mutable(int column, int row);
  // Splits a double-width character that `column` would overwrite half of.
  void Unsplit(int column, int row);

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  // Per row, the columns written since the last Clear, [first, last): a
  // clear puts back only those (a dialog leaves most of a large terminal
  // blank).
  struct Span {
    int first = 0;
    int last = 0;
  };
  std::vector<Span> touched_;
};

}  // namespace norvane::platform::term
