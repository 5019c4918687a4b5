// The reference of the start-up figure: the least a curses program does
// before its first screen is there. It opens the screen as the terminal
// front-end does (the environment's terminal type, raw input, no echo),
// draws one line and waits to be ended.
#include <curses.h>
#include <locale.h>
#include <unistd.h>

int main() {
  setlocale(LC_ALL, "");
  if (initscr() == nullptr) return 3;
  raw();
  noecho();
  mvaddstr(0, 0, "hello from curses");
  refresh();
  for (;;) pause();
}
