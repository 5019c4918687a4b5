// A machine prefix in a fresh scratch folder for one test: NORVANE_PREFIX
// names <scratch>/prefix while the object lives, and gets its earlier value
// (or its absence) back afterwards. The prefix itself does not exist until
// the platform makes it, as on a first start, or Make() does.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace norvane::testsupport {

class TempPrefix {
 public:
  TempPrefix() : root_(dir_ / "prefix") {
    if (!dir_.ok()) std::abort();
    if (const char* old = std::getenv("NORVANE_PREFIX")) previous_ = old;
    setenv("NORVANE_PREFIX", root_.c_str(), 1);
  }
  ~TempPrefix() {
    if (previous_) {
      setenv("NORVANE_PREFIX", previous_->c_str(), 1);
    } else {
      unsetenv("NORVANE_PREFIX");
    }
  }
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  // The scratch folder around the prefix, for files beside it.
  const std::string& base() const { return dir_.path(); }
  // The prefix: what NORVANE_PREFIX names.
  const std::string& root() const { return root_; }
  std::string DriveC(const std::string& name) const { return root_ + "/drive_c/" + name; }
  std::string TraceLog() const { return DriveC("HV82TL.log"); }

  // Creates the prefix folders the way the platform does.
  void Make() const {
    mkdir(root_.c_str(), 0700);
    mkdir((root_ + "/dosdevices").c_str(), 0700);
    mkdir((root_ + "/drive_c").c_str(), 0700);
  }
  // dosdevices/comN -> target
  void LinkPort(unsigned n, const std::string& target) const {
    Make();
    const std::string link = root_ + "/dosdevices/com" + std::to_string(n);
    unlink(link.c_str());
    [[maybe_unused]] int r = symlink(target.c_str(), link.c_str());
  }

 private:
  ScratchDir dir_{"norvane-test"};
  std::string root_;
  std::optional<std::string> previous_;
};

}  // namespace norvane::testsupport
