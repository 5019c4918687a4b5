// The machine's registry as the USB driver's stand-ins write it (the simulated
// handset's and the watcher of real devices): a REGEDIT4 text file of which
// only the values asked for change; every other key and value line stays as
// it was found. Saving replaces the file by rename, so a reader sees the old
// file or the new one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane::platform {

class RegistryWriter {
 public:
  // An empty or missing file is an empty registry; a file that is not
  // REGEDIT4 text is refused rather than overwritten.
  static std::optional<RegistryWriter> Parse(const std::string& text, std::string* error);
  static std::optional<RegistryWriter> Load(const std::string& path, std::string* error);

  // `key` is the full path, e.g. "HKEY_LOCAL_MACHINE\SYSTEM\...\DATA".
  void SetString(const std::string& key, const std::string& name, const std::string& value);
  // Removes the value; a key left without values goes too.
  void Remove(const std::string& key, const std::string& name);
  // The value's text, if the key holds it as a string.
  std::optional<std::string> GetString(const std::string& key, const std::string& name) const;

  std::string Text() const;
  bool Save(const std::string& path, std::string* error) const;

 private:
  struct Section {
    std::string key;
    std::vector<std::string> lines;  // value lines as they stand in the file
  };
  Section* Find(const std::string& key);
  const Section* Find(const std::string& key) const;

  std::vector<Section> sections_;
};

}  // namespace norvane::platform
