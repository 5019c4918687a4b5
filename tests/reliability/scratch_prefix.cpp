#include "tests/reliability/scratch_prefix.h"

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace norvane::reliability {

ScratchPrefix::ScratchPrefix() {
  char pattern[] = "/tmp/norvane-rel-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  base_ = pattern;
  path_ = base_ + "/prefix";  // made by the platform, as on a first start
  if (const char* old = std::getenv("NORVANE_PREFIX")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("NORVANE_PREFIX", path_.c_str(), 1);
}

ScratchPrefix::~ScratchPrefix() {
  if (hadPrevious_) {
    setenv("NORVANE_PREFIX", previous_.c_str(), 1);
  } else {
    unsetenv("NORVANE_PREFIX");
  }
  nftw(
      base_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return std::remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace norvane::reliability
