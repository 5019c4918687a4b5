// norvane: the version-up wizard of the HV82TL handset. Installs the
// program's resources, reads the command line, chooses the front-end, and
// runs the application object, whose exit status tells how the run ended.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/norvane_app.h"
#include "app/program/command_line.h"
#include "app/program/front_end_choice.h"
#include "app/program/run_support.h"
#include "app/program/setup_check.h"
#include "norvane/settings.h"
#include "platform/dev/prefix_lock.h"
#include "platform/diag/port_diagnosis.h"
#include "platform/notes/end_notes.h"
#include "platform/prefix/machine_prefix.h"
#include "platform/res/resource.h"
#include "platform/ui/app.h"
#include "platform/ui/front_end.h"
#include "res/program_resources.h"

namespace {

// The one application object, made during the program's static
// initialisation.
norvane::app::CNorvaneApp theApp;

}  // namespace

int main(int argc, char** argv) {
  using namespace norvane;
  platform::InstallResourceModule(&res::ProgramResources());
  std::string why;
  app::FrontEndChoice choice = app::FrontEndChoice::kAuto;
  const auto mode =
      app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &why, &choice);
  if (!mode) {
    std::fprintf(stderr, "norvane: %s\n", why.c_str());
    return app::EXIT_USAGE;
  }
  switch (*mode) {
    case app::ProgramMode::kHelp:
      std::fputs(app::HelpText().c_str(), stdout);
      return 0;
    case app::ProgramMode::kVersion:
      std::fputs(app::VersionReport().c_str(), stdout);
      return 0;
    case app::ProgramMode::kCheck:
      platform::RestrictToSimulatedHandsets(settings::kSyntheticPackage);
      return app::RunSetupCheck(stdout);
    case app::ProgramMode::kWizard:
      break;
  }
  // A prefix that others can write is refused before anything in it is used;
  // then one wizard per machine prefix, before any port, log or announcement.
  // The prefix is looked at again once the lock has made what was missing.
  const auto refused = [&why] {
    std::fprintf(stderr, "norvane: %s\n", why.c_str());
    return app::EXIT_NOT_STARTED;
  };
  if (!platform::PrefixIsPrivate(&why)) return refused();
  if (!platform::HoldPrefixForProcess("norvane")) return app::EXIT_NOT_STARTED;
  if (!platform::PrefixIsPrivate(&why)) return refused();
  app::RunSupport support;
  if (!support.Begin(&why)) {
    std::fprintf(stderr, "norvane: %s\n", why.c_str());
    return app::EXIT_NOT_STARTED;
  }
  int status = app::EXIT_NOT_STARTED;
  {
    const std::unique_ptr<app::ChosenFrontEnd> frontEnd = app::ChooseFrontEnd(choice, &why);
    if (frontEnd == nullptr) {
      std::fprintf(stderr, "norvane: %s\n", why.c_str());
    } else {
      status = frontEnd->Run([] { return platform::AfxWinMain(); });
    }
  }
  support.End(status, stderr);
  platform::PrintEndNotes(stderr, "norvane");
  return status;
}
