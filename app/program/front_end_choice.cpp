#include "app/program/front_end_choice.h"

namespace norvane::app {

// No interactive front-end is built in yet; the terminal front-end takes its
// place here (standard input a terminal: the terminal front-end).
std::unique_ptr<platform::FrontEnd> ChooseFrontEnd(std::string* why) {
  *why = "this build has no front-end to show the wizard with";
  return nullptr;
}

}  // namespace norvane::app
