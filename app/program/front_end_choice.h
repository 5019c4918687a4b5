// The front-end that shows the wizard, chosen once at start: the one place
// where the program decides how it meets its user.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/program/command_line.h"
#include "platform/ui/front_end.h"

namespace norvane::app {

// A front-end ready to run the wizard: it installs itself and runs `wizard`
// (the application) on the thread it wants it on, and returns its status.
class ChosenFrontEnd {
 public:
  virtual ~ChosenFrontEnd() = default;
  virtual int Run(const std::function<int()>& wizard) = 0;
};

// The front-end for this run: the window when one is asked for or a display
// is there and GTK opens it, else the terminal. None, with the reason in
// `why`, when the wizard cannot be shown (the program ends without starting
// it): --window without a display, or no terminal.
std::unique_ptr<ChosenFrontEnd> ChooseFrontEnd(FrontEndChoice choice, std::string* why);

}  // namespace norvane::app
