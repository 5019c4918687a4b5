// The machine prefix: the directory that stands in for this machine's Windows
// installation, as a Wine prefix does. It holds
//   system.reg      the registry (HKEY_LOCAL_MACHINE), REGEDIT4 text
//   dosdevices/     comN: symbolic links to the tty (or pty) behind port COMN
//   drive_c/        the C: drive
// Its path is $NORVANE_PREFIX, else ~/.norvane (the home directory from $HOME,
// else from the user database). It is the platform's own location, not a
// setting of the program; the simulated handset's driver uses the same rule.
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

// Whether the machine prefix is the user's alone: the prefix and each of its
// folders (dosdevices, drive_c, logs) that exist must be owned by the user
// and writable by no group and no other user (as ssh asks of its folder). Another user
// who can write there could point a port's link at a tty of theirs and
// receive what the wizard sends the handset, the access code included. False,
// with `why` naming the path, its owner or mode, and what to do, otherwise;
// true for a prefix that does not exist yet (it is made private).
bool PrefixIsPrivate(std::string* why);

// Makes `path` and its missing parents with mode 0700. False (with the reason
// in `error`) when it cannot be made or is not a writable directory.
bool MakePrivateDirectory(const std::string& path, std::string* error);

// Writes `text` to `path` (mode 0600) through a temporary file in the same
// directory and a rename, so that a reader sees the old file or the new one,
// never half of one.
bool ReplaceFile(const std::string& path, const std::string& text, std::string* error);

}  // namespace norvane::platform
