// Where the front-end's frames go: the terminal (CursesScreen), or a test's
// record of them. Called from the front-end's drawing thread only.
#pragma once

#include "platform/term/cell_grid.h"

namespace norvane::platform::term {

class Display {
 public:
  virtual ~Display() = default;
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // The terminal was resized: read its size again.
  virtual void Resize() = 0;
  virtual void Show(const CellGrid& grid) = 0;
};

}  // namespace norvane::platform::term
