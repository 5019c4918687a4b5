#include "tests/reliability/scratch_prefix.h"

#include <stdlib.h>

#include <cstdlib>

namespace norvane::reliability {

ScratchPrefix::ScratchPrefix() {
  if (!dir_.ok()) std::abort();
  path_ = dir_ / "prefix";  // made by the platform, as on a first start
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
}

}  // namespace norvane::reliability
