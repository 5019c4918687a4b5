// A small REGEDIT4 text file: the machine's registry as the USB-driver
// stand-in keeps it. It changes only the values it is asked to and keeps every
// other key and value line as it found them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane::sim {

class RegistryFile {
 public:
  // An empty or missing file is an empty registry; a file that is not
  // REGEDIT4 text is refused rather than overwritten.
  static std::optional<RegistryFile> Parse(const std::string& text, std::string* error);
  static std::optional<RegistryFile> Load(const std::string& path, std::string* error);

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

}  // namespace norvane::sim
