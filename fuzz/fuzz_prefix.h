// A machine prefix of the fuzz target's own, in a fresh temporary folder, made
// once for the process and removed at its exit. NORVANE_PREFIX points at it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/scratch_dir.h"

namespace norvane::fuzz {

class FuzzPrefix {
 public:
  FuzzPrefix() {
    if (!dir_.ok()) std::abort();
    root_ = dir_ / "prefix";
    mkdir(root_.c_str(), 0700);
    mkdir((root_ + "/dosdevices").c_str(), 0700);
    mkdir((root_ + "/drive_c").c_str(), 0700);
    setenv("NORVANE_PREFIX", root_.c_str(), 1);
  }
  FuzzPrefix(const FuzzPrefix&) = delete;
  FuzzPrefix& operator=(const FuzzPrefix&) = delete;

  const std::string& root() const { return root_; }
  std::string RegistryFile() const { return root_ + "/system.reg"; }
  std::string DriveC(const std::string& name) const { return root_ + "/drive_c/" + name; }

 private:
  testsupport::ScratchDir dir_{"norvane-fuzz"};
  std::string root_;
};

}  // namespace norvane::fuzz
