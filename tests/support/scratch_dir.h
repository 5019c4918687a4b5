// A scratch folder for one test, benchmark or fuzz run: fresh and private
// (mode 0700, under $TMPDIR, else /tmp), and removed with everything in it when
// the object goes. Symbolic links in it (a prefix's dosdevices) are removed,
// never followed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace norvane::testsupport {

class ScratchDir {
 public:
  // `tag` begins the folder's name, so that a leftover tells whose it was.
  explicit ScratchDir(const std::string& tag = "norvane") {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / (tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  bool ok() const { return !path_.empty(); }
  // A name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace norvane::testsupport
