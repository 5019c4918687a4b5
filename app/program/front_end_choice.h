// The front-end that shows the wizard, chosen once at start: the one place
// where the program decides how it meets its user.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/front_end.h"

namespace norvane::app {

// The front-end for this run, or none with the reason in `why` (the wizard
// cannot be shown: the program ends without starting it).
std::unique_ptr<platform::FrontEnd> ChooseFrontEnd(std::string* why);

}  // namespace norvane::app
