/*
 * Turns the argument list into one program mode and a front-end choice, and builds the texts that
 * the help and version modes print. Parsing works on local values and hands them out only after
 * the whole list has been accepted, so a refused command line yields a reason and no partial
 * choice. The version report loads and checks the built-in package to learn its version, while the
 * help text needs only build settings.
 */
#include "app/program/command_line.h"

#include "norvane/settings.h"
#include "package/download_file.h"

namespace norvane::app {

// `error` is written without a null check, so the caller must pass a string. `frontEnd` may be
// null, and on a refusal it is left as the caller set it.
std::optional<ProgramMode> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error, FrontEndChoice* frontEnd) {
  ProgramMode mode = ProgramMode::kWizard;
  FrontEndChoice choice = FrontEndChoice::kAuto;
  for (const std::string& arg : args) {
    ProgramMode asked;
    if (arg == "--window" || arg == "--terminal") {
      // Repeating the same option is harmless: "--window --window" passes, while "--window
      // --terminal" is refused because the earlier choice is neither kAuto nor the one now wanted.
      const FrontEndChoice wanted =
          arg == "--window" ? FrontEndChoice::kWindow : FrontEndChoice::kTerminal;
      if (choice != FrontEndChoice::kAuto && choice != wanted) {
        *error = "give one of --window and --terminal (see norvane --help)";
        return std::nullopt;
      }
      choice = wanted;
      // Skips the mode handling below; `asked` has no value for a front-end option.
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      asked = ProgramMode::kHelp;
    } else if (arg == "--version") {
      asked = ProgramMode::kVersion;
    } else if (arg == "--check") {
      asked = ProgramMode::kCheck;
    } else {
      *error = (arg.size() > 1 && arg[0] == '-' ? "unknown option: " : "unexpected argument: ") +
               arg + " (see norvane --help)";
      // A lone "-" or an empty argument fails the size test and is reported as an unexpected
      // argument; "-x" is reported as an unknown option.
      return std::nullopt;
    }
    // kWizard doubles as "no mode asked yet", which works because no option selects it. "--check
    // --check" passes; "--check --version" stops here.
    if (mode != ProgramMode::kWizard && mode != asked) {
      *error = "give one of --help, --version and --check (see norvane --help)";
      return std::nullopt;
    }
    mode = asked;
  }
  // Tested after the loop so that order does not matter: "--window --check" and "--check --window"
  // are refused alike.
  if (choice != FrontEndChoice::kAuto && mode != ProgramMode::kWizard) {
    *error = "--window and --terminal go with the wizard only (see norvane --help)";
    return std::nullopt;
  }
  if (frontEnd != nullptr) *frontEnd = choice;
  return mode;
}

std::string HelpText() {
  // The USB values shown are the build's defaults, not what the environment holds now. The exit
  // statuses are typed out here, so a change to the EXIT_ constants has to be made in this text
  // too.
  return "Usage: norvane [--window | --terminal]\n"
         "       norvane --check | --version | --help\n"
         "\n"
         "The version-up wizard of the HV82TL handset. Without options it runs the\n"
         "wizard in a window when a display is there (WAYLAND_DISPLAY or DISPLAY)\n"
         "and in this terminal otherwise (standard input and standard output must\n"
         "then both be the terminal).\n"
         "\n"
         "  --window   the wizard in a window; without a display it does not start\n"
         "  --terminal the wizard in this terminal, also when a display is there\n"
         "  --check    check the set-up without the wizard: the USB serial devices, the\n"
         "             ports announced in the machine prefix, and whether each port can\n"
         "             be opened (and why not). Nothing is written to the handset, but\n"
         "             opening a serial port raises its DTR and RTS lines, as every\n"
         "             program that opens it does. Prints the udev rule for the device\n"
         "             it found\n"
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
         "Exit status of the wizard:\n"
         "  0  the handset was rewritten (the success page)\n"
         "  1  the version-up failed (the failure page)\n"
         "  2  cancelled by the user\n"
         "  3  not started: no terminal or display, no resources, a command line\n"
         "     that is not understood, malformed NORVANE_USB_* settings, a machine\n"
         "     prefix that others can write, or another wizard on the same prefix\n"
         "  4  no update needed: the handset's version is newer than the package's\n"
         "Exit status of --check: 0 both of the handset's ports are found and usable,\n"
         "1 not, 3 malformed NORVANE_USB_* settings. --help and --version end with 0.\n"
         "After a failure the cause and the support log's path are printed on\n"
         "standard error.\n";
}

std::string BuiltInPackageVersion() {
  // No page shows this check: it runs without the version check's pauses.
  package::DownLoadFile file(nullptr, package::PACKAGE_RESOURCE_ID, package::CheckPace::kUnpaced);
  if (!file.IsValid()) return {};
  // Only the end is trimmed, of blanks and NULs in any mix: "1-2", a blank and two NULs become
  // "1-2". A text of nothing but padding comes back empty, which VersionReport shows in the same
  // way as a package that does not load.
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
