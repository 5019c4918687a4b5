// The terminal itself, through ncursesw: raw mode (no signals from Ctrl+C,
// Ctrl+\ or Ctrl+Z, no echo), xterm mouse reports, colours, and the copy of a
// cell grid to the screen. Input is not read here: the terminal session reads
// the bytes itself, so that it sees the start-up keys and every sequence.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/term/cell_grid.h"
#include "platform/term/display.h"

namespace norvane::platform::term {

class CursesScreen final : public Display {
 public:
  // Takes over the terminal on `fd` (read and written). Returns nullptr and
  // the reason when it is not a terminal that curses knows.
  static std::unique_ptr<CursesScreen> Open(int fd, std::string* why);
  ~CursesScreen() override;
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  // Reads the terminal's size again after it was resized.
  void Resize() override;
  // Draws the grid (the differences) and shows it.
  void Show(const CellGrid& grid) override;
  // The terminal is gone: nothing is written to it any more, not even the
  // restoration of its modes at the end.
  void Abandon();
  bool Abandoned() const { return abandoned_; }

 private:
  CursesScreen() = default;
  short Pair(const Style& style);
  int ColourOf(const Colour& colour) const;

  int fd_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  void* screen_ = nullptr;  // SCREEN*, kept out of this header with curses' macros
  int columns_ = 0;
  int rows_ = 0;
  int colours_ = 0;
  // The colour pair of the last style asked for.
  bool pairKnown_ = false;
  Colour pairFg_, pairBg_;
  short pair_ = 0;
  // The frame on the terminal, to write only what changes; none after a
  // resize, when the whole screen is written again.
  std::optional<CellGrid> shown_;
  int shownRows_ = 0;
  int shownColumns_ = 0;
  std::atomic<bool> abandoned_{false};
};

}  // namespace norvane::platform::term
