// norvane: the version-up wizard of the HV82TL handset. Installs the
// program's resources, chooses the front-end, and runs the application
// object, whose exit status tells how the run ended.
#include <cstdio>
#include <memory>
#include <string>

#include "app/norvane_app.h"
#include "app/program/front_end_choice.h"
#include "platform/dev/prefix_lock.h"
#include "platform/notes/end_notes.h"
#include "platform/res/resource.h"
#include "platform/ui/app.h"
#include "platform/ui/front_end.h"
#include "res/program_resources.h"

namespace {

// The one application object, made during the program's static
// initialisation.
norvane::app::CNorvaneApp theApp;

}  // namespace

int main() {
  using namespace norvane;
  platform::InstallResourceModule(&res::ProgramResources());
  if (!platform::HoldPrefixForProcess("norvane")) return app::EXIT_NOT_STARTED;
  std::string why;
  std::unique_ptr<platform::FrontEnd> frontEnd = app::ChooseFrontEnd(&why);
  if (frontEnd == nullptr) {
    std::fprintf(stderr, "norvane: %s\n", why.c_str());
    return app::EXIT_NOT_STARTED;
  }
  int status = 0;
  {
    platform::ScopedFrontEnd installed(frontEnd.get());
    status = platform::AfxWinMain();
  }
  frontEnd.reset();  // the terminal is the shell's again before the notes
  platform::PrintEndNotes(stderr, "norvane");
  return status;
}
