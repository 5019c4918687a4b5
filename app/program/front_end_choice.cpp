#include "app/program/front_end_choice.h"

#include <unistd.h>

#include "platform/term/open_terminal.h"

namespace norvane::app {

// The wizard meets its user in the terminal on standard input; without one it
// does not start.
std::unique_ptr<platform::FrontEnd> ChooseFrontEnd(std::string* why) {
  // The screen is drawn on standard output and the keys read from standard
  // input: with either one a file or a pipe, the wizard would draw into the
  // file and wait for keys nobody can type.
  if (::isatty(STDOUT_FILENO) == 0) {
    *why =
        "standard output is not a terminal: the version-up wizard draws its pages in the "
        "terminal and needs one on both standard input and standard output (use --check "
        "for a report that can go to a file)";
    return nullptr;
  }
  return platform::term::OpenTerminalFrontEnd(why);
}

}  // namespace norvane::app
