// A machine prefix of the fuzz target's own, in a fresh temporary folder, made
// once for the process and removed at its exit. NORVANE_PREFIX points at it.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace norvane::fuzz {

class FuzzPrefix {
 public:
  FuzzPrefix() {
    char pattern[] = "/tmp/norvane-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    base_ = pattern;
    root_ = base_ + "/prefix";
    mkdir(root_.c_str(), 0700);
    mkdir((root_ + "/dosdevices").c_str(), 0700);
    mkdir((root_ + "/drive_c").c_str(), 0700);
    setenv("NORVANE_PREFIX", root_.c_str(), 1);
  }
  ~FuzzPrefix() {
    nftw(
        base_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
  }
  FuzzPrefix(const FuzzPrefix&) = delete;
  FuzzPrefix& operator=(const FuzzPrefix&) = delete;

  const std::string& root() const { return root_; }
  std::string RegistryFile() const { return root_ + "/system.reg"; }
  std::string DriveC(const std::string& name) const { return root_ + "/drive_c/" + name; }

 private:
  std::string base_;
  std::string root_;
};

}  // namespace norvane::fuzz
