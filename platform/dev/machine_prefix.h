// The machine prefix: the directory that stands in for this machine's Windows
// installation, as a Wine prefix does. It holds
//   system.reg      the registry (HKEY_LOCAL_MACHINE), REGEDIT4 text
//   dosdevices/     comN: symbolic links to the tty (or pty) behind port COMN
//   drive_c/        the C: drive
// Its path is $NORVANE_PREFIX, else ~/.norvane. It is the platform's own
// location, not a setting of the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace norvane::platform {

class MachinePrefix {
 public:
  // The prefix's path, resolved afresh on every call; empty when neither
  // $NORVANE_PREFIX nor a home directory is known.
  static std::string Root();

  // Creates the prefix and its two folders, mode 0700, where missing (the
  // prefix's parent must exist). True when all three exist afterwards.
  static bool Ensure();

  // Paths inside the prefix; empty when Root() is.
  static std::string RegistryFile();
  // dosdevices/comN for port N.
  static std::string DosDevice(unsigned portNumber);

  // The file behind a DOS path on drive C: "c:\NAME" (either slash, any case
  // of the drive letter, sub-folders allowed) is drive_c/NAME. Nothing for
  // other drives, relative paths and paths that would climb out of drive_c.
  static std::optional<std::string> DosPath(std::string_view dosPath);
};

}  // namespace norvane::platform
