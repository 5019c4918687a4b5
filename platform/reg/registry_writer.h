// The machine's registry as the USB driver's stand-ins write it (the simulated
// handset's and the watcher of real devices): a REGEDIT4 text file of which
// only the values asked for change; every other line (other keys and values,
// comments, blank lines, lines not understood) stays as it was found, byte for
// byte. The lines are read by the registry's own reader (ScanRegistryText), so
// the writer changes the value the wizard reads: a value given twice, in one
// section or in two of the same key, is the last one, and setting it leaves
// that one in its place and drops the earlier ones. Saving replaces the file
// by rename, so a reader sees the old file or the new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::platform {

class RegistryWriter {
 public:
  // An empty or missing file is an empty registry; a file that is not
  // REGEDIT4 text is refused rather than overwritten.
  static std::optional<RegistryWriter> Parse(std::string_view text, std::string* error);
  // A file that is there but cannot be read whole (unreadable, not a regular
  // file, too large) is refused, so that it is never replaced by what little
  // could be read of it.
  static std::optional<RegistryWriter> Load(const std::string& path, std::string* error);

  // `key` is the full path, e.g. "HKEY_LOCAL_MACHINE\SYSTEM\...\DATA".
  void SetString(const std::string& key, const std::string& name, const std::string& value);
  // Removes the value wherever it is given; a section of the key left with
  // nothing but blank lines goes too.
  void Remove(const std::string& key, const std::string& name);
  // The value's text as the wizard reads it, if it is a string.
  std::optional<std::string> GetString(const std::string& key, const std::string& name) const;

  std::string Text() const;
  bool Save(const std::string& path, std::string* error) const;

 private:
  // The file's text is kept as it was read and every change is one pass of
  // the reader over it, so a writer holds little more than the file and a
  // file of many lines costs no memory per line.
  std::string text_;
};

}  // namespace norvane::platform
