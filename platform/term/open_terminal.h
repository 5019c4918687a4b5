// The terminal front-end with everything it runs on, for the program to
// install: the terminal on standard input taken over (raw mode, its reader
// thread, the signals), the keys typed while the program started as the key
// state, the sleep inhibitor. Destroying it gives the terminal back, then
// says on standard error what the log should know (whether sleep was held
// off), unless the terminal was closed meanwhile.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/front_end.h"

namespace norvane::platform::term {

// nullptr and the reason in `why` when there is no terminal to draw in
// (standard input is not a terminal, or one that curses cannot drive).
std::unique_ptr<FrontEnd> OpenTerminalFrontEnd(std::string* why);

}  // namespace norvane::platform::term
