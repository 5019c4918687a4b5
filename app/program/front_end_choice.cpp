#include "app/program/front_end_choice.h"

#include "platform/term/open_terminal.h"

namespace norvane::app {

// The wizard meets its user in the terminal on standard input; without one it
// does not start.
std::unique_ptr<platform::FrontEnd> ChooseFrontEnd(std::string* why) {
  return platform::term::OpenTerminalFrontEnd(why);
}

}  // namespace norvane::app
