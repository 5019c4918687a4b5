#include "platform/term/curses_screen.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <termios.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

// curses defines macros (OK, ERR, timeout, clear...) that must not leak.
#include <curses.h>

#include "platform/term/display_width.h"
#include "platform/term/half_block.h"

namespace norvane::platform::term {
namespace {

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What puts the terminal back as it was found, for a way out that runs no
// destructor: an exception that nobody catches ends the program through
// std::terminate, which would leave the terminal in the alternate screen,
// raw and with the cursor hidden. One screen at a time, as curses has.
struct Restoration {
  std::atomic<bool> armed{false};
  int fd = -1;
  termios modes{};
  std::string bytes;  // mouse reports off, the alternate screen left, the cursor shown
  std::terminate_handler previous = nullptr;
};

Restoration& TheRestoration() {
  static Restoration restoration;
  return restoration;
}

[[noreturn]] void RestoreAndTerminate() {
  Restoration& r = TheRestoration();
  if (r.armed.exchange(false)) {
    WriteAll(r.fd, r.bytes);
    tcsetattr(r.fd, TCSANOW, &r.modes);
  }
  if (r.previous != nullptr) r.previous();
  std::abort();
}

std::string Capability(const char* name) {
  char* text = tigetstr(const_cast<char*>(name));
  return text == nullptr || text == reinterpret_cast<char*>(-1) ? std::string() : text;
}

// The terminal speaks UTF-8 whatever the environment's locale says.
void UseUtf8CharacterType() {
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

bool SameCell(const Cell& a, const Cell& b) {
  return a == b;
}

}  // namespace

std::unique_ptr<CursesScreen> CursesScreen::Open(int fd, std::string* why) {
  if (!isatty(fd)) {
    if (why) *why = "standard input is not a terminal";
    return nullptr;
  }
  const char* term = getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    if (why) *why = "the terminal type (TERM) is not set or cannot draw a screen";
    return nullptr;
  }
  UseUtf8CharacterType();
  termios modes{};
  const bool haveModes = tcgetattr(fd, &modes) == 0;
  std::unique_ptr<CursesScreen> s(new CursesScreen());
  s->fd_ = fd;
  s->out_ = fdopen(dup(fd), "w");
  s->in_ = fdopen(dup(fd), "r");
  if (s->out_ == nullptr || s->in_ == nullptr) {
    if (why) *why = "the terminal cannot be opened";
    return nullptr;
  }
  SCREEN* screen = newterm(term, s->out_, s->in_);
  if (screen == nullptr) {
    if (why) *why = std::string("the terminal type '") + term + "' is unknown";
    return nullptr;
  }
  s->screen_ = screen;
  set_term(screen);
  // Until a screen has once been left and shown again, curses sends its
  // output after every cursor movement: a frame with changes on ten rows
  // went to the terminal in ten writes. Leaving and showing the still empty
  // screen once, before any mode is set, makes a frame one write.
  endwin();
  refresh();
  raw();  // no signals from the keyboard: Ctrl+C, Ctrl+\ and Ctrl+Z are input
  noecho();
  // Curses reads no input here (the terminal session does), so a refresh
  // need not look for typed keys (a poll) after every line it writes.
  typeahead(-1);
  nonl();
  curs_set(0);
  if (has_colors()) {
    start_color();
    use_default_colors();
    s->colours_ = COLORS;
  }
  s->Resize();
  WriteAll(fd, kMouseOn);
  if (haveModes) {
    Restoration& r = TheRestoration();
    r.fd = fd;
    r.modes = modes;
    r.bytes = std::string(kMouseOff) + Capability("rmcup") + Capability("cnorm");
    if (r.previous == nullptr) r.previous = std::set_terminate(RestoreAndTerminate);
    r.armed = true;
  }
  return s;
}

CursesScreen::~CursesScreen() {
  TheRestoration().armed = false;
  if (screen_ != nullptr) {
    if (!abandoned_) {
      fflush(out_);
      WriteAll(fd_, kMouseOff);
      endwin();
    }
    delscreen(static_cast<SCREEN*>(screen_));
  }
  if (out_ != nullptr) fclose(out_);
  if (in_ != nullptr) fclose(in_);
}

void CursesScreen::Resize() {
  if (abandoned_) return;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  columns_ = COLS;
  rows_ = LINES;
  clearok(curscr, TRUE);
  shown_.reset();
}

void CursesScreen::Abandon() {
  abandoned_ = true;
  TheRestoration().armed = false;  // nothing is written to a terminal that is gone
}

int CursesScreen::ColourOf(const Colour& colour) const {
  if (!colour.set) return -1;
  if (colours_ >= 256) return NearestXtermColour(colour.rgb);
  if (colours_ >= 8) return NearestBasicColour(colour.rgb);
  return -1;
}

short CursesScreen::Pair(const Style& style) {
  // Cells come in runs of one style: the pair of the last one is kept.
  if (pairKnown_ && style.fg == pairFg_ && style.bg == pairBg_) return pair_;
  const int fg = ColourOf(style.fg);
  const int bg = ColourOf(style.bg);
  const int pair = fg < 0 && bg < 0 ? 0 : alloc_pair(fg, bg);
  pairKnown_ = true;
  pairFg_ = style.fg;
  pairBg_ = style.bg;
  pair_ = pair < 0 ? 0 : static_cast<short>(pair);
  return pair_;
}

void CursesScreen::Show(const CellGrid& grid) {
  if (abandoned_) return;
  const int rows = std::min(grid.Rows(), rows_);
  const int columns = std::min(grid.Columns(), columns_);
  // Only the cells that differ from the frame shown before are written again
  // (the animation's, the bar's, the elapsed time's): a frame costs little
  // more than its changes, and one that changes nothing costs no output.
  const bool whole = !shown_ || shown_->Columns() != grid.Columns() ||
                     shown_->Rows() != grid.Rows() || shownRows_ != rows ||
                     shownColumns_ != columns;
  if (whole) {
    erase();
    shown_ = grid;
    shownRows_ = rows;
    shownColumns_ = columns;
  }
  bool changed = whole;
  Glyph glyph;
  for (int r = 0; r < rows; ++r) {
    int first = 0;
    int last = columns;  // the changed span [first, last)
    if (!whole) {
      if (grid.SameRow(*shown_, r)) continue;  // most rows: as memory, at once
      while (first < columns && SameCell(grid.At(first, r), shown_->At(first, r))) ++first;
      if (first == columns) continue;
      while (last > first && SameCell(grid.At(last - 1, r), shown_->At(last - 1, r))) --last;
      // A double-width character is written whole, from its left half.
      if (grid.At(first, r).glyph.empty() && first > 0) --first;
      if (last < columns && grid.At(last, r).glyph.empty()) ++last;
      shown_->CopyCells(grid, r, first, last);
      changed = true;
    }
    for (int c = first; c < last; ++c) {
      const Cell& cell = grid.At(c, r);
      if (cell.glyph.empty()) continue;  // the right half of a wide character
      // After erase() a blank is there already; within a changed span it is
      // written, since it may stand where a character was.
      if (whole && cell.glyph == " " && cell.style == Style{}) continue;
      NextGlyph(cell.glyph, 0, glyph);
      if (glyph.width == 2 && c + 1 >= columns) continue;
      wchar_t text[2] = {static_cast<wchar_t>(glyph.code), L'\0'};
      attr_t attributes = A_NORMAL;
      if (cell.style.bold) attributes |= A_BOLD;
      if (cell.style.dim) attributes |= A_DIM;
      if (cell.style.reverse) attributes |= A_REVERSE;
      if (cell.style.underline) attributes |= A_UNDERLINE;
      cchar_t cc;
      setcchar(&cc, text, attributes, Pair(cell.style), nullptr);
      mvadd_wch(r, c, &cc);
    }
  }
  if (changed) refresh();
}

}  // namespace norvane::platform::term
