#include "app/program/command_line.h"

#include "norvane/settings.h"
#include "package/download_file.h"

namespace norvane::app {

std::optional<ProgramMode> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error) {
  ProgramMode mode = ProgramMode::kWizard;
  for (const std::string& arg : args) {
    ProgramMode asked;
    if (arg == "--help" || arg == "-h") {
      asked = ProgramMode::kHelp;
    } else if (arg == "--version") {
      asked = ProgramMode::kVersion;
    } else if (arg == "--check") {
      asked = ProgramMode::kCheck;
    } else {
      *error = (arg.size() > 1 && arg[0] == '-' ? "unknown option: " : "unexpected argument: ") +
               arg + " (see norvane --help)";
      return std::nullopt;
    }
    if (mode != ProgramMode::kWizard && mode != asked) {
      *error = "give one of --help, --version and --check (see norvane --help)";
      return std::nullopt;
    }
    mode = asked;
  }
  return mode;
}

std::string HelpText() {
  return "Usage: norvane [--check | --version | --help]\n"
         "\n"
         "The version-up wizard of the HV82TL handset. Without options it runs the\n"
         "wizard in this terminal.\n"
         "\n"
         "  --check    check the set-up without touching the handset: the USB serial\n"
         "             devices, the ports announced in the machine prefix, and whether\n"
         "             each port can be opened (and why not); exit 0 when both of the\n"
         "             handset's ports are found and usable, 1 when not\n"
         "  --version  the program's version and the built-in package's\n"
         "  --help     this text\n"
         "\n"
         "Environment:\n"
         "  NORVANE_PREFIX       the machine prefix (default ~/.norvane)\n"
         "  NORVANE_USB_ID       the handset's USB ids, VVVV:PPPP (build default: " +
         std::string(settings::kUsbId[0] != '\0' ? settings::kUsbId : "none") +
         ")\n"
         "  NORVANE_USB_DATA_INTERFACE, NORVANE_USB_MODEM_INTERFACE\n"
         "                       the USB interfaces of the data and modem port (build\n"
         "                       defaults: " +
         settings::kUsbDataInterface + ", " + settings::kUsbModemInterface +
         ")\n"
         "  NORVANE_SYSFS_ROOT, NORVANE_DEV_ROOT\n"
         "                       where the devices are looked for (/sys, /dev)\n"
         "\n"
         "Exit status: 0 success or no update needed, 1 failure, 2 cancelled,\n"
         "3 not started (no terminal, or a command line that is not understood).\n"
         "After a failure the cause and the support log's path are printed on\n"
         "standard error.\n";
}

std::string BuiltInPackageVersion() {
  // No page shows this check: it runs without the version check's pauses.
  package::DownLoadFile file(nullptr, package::PACKAGE_RESOURCE_ID, package::CheckPace::kUnpaced);
  if (!file.IsValid()) return {};
  std::string text = file.GetVersionText();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string VersionReport() {
  const std::string package = BuiltInPackageVersion();
  std::string report = std::string("norvane ") + settings::kProgramVersion + "\n";
  report += "package: " + (package.empty() ? std::string("(does not load)") : package) + "\n";
  report += settings::kSyntheticPackage
                ? "the built-in package is the synthetic demo package: this build talks only to "
                  "simulated handsets\n"
                : "the built-in package is a real firmware package\n";
  return report;
}

}  // namespace norvane::app
