// norvane's command line. Without options the wizard runs; --help, --version
// and --check do their one thing and end.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane::app {

enum class ProgramMode { kWizard, kHelp, kVersion, kCheck };

// Where the wizard is shown: a window when a display is there, else the
// terminal (kAuto); --window and --terminal force one.
enum class FrontEndChoice { kAuto, kWindow, kTerminal };

// The exit status of a command line that is not understood.
inline constexpr int EXIT_USAGE = 3;

// The mode that argv[1..] asks for; nothing, with the reason, for an unknown
// option, an operand or more than one mode. `frontEnd` (if given) receives
// the choice of --window or --terminal.
std::optional<ProgramMode> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error, FrontEndChoice* frontEnd = nullptr);

std::string HelpText();

// The program's version, the built-in package's version text and whether it
// is the synthetic demo package.
std::string VersionReport();

// The built-in package's version text, trimmed; empty when the package does
// not load.
std::string BuiltInPackageVersion();

}  // namespace norvane::app
