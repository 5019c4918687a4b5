/*
 * Points NORVANE_PREFIX at its scratch directory while it lives, then unsets it.
 */
#include "tests/protocol/support/temp_prefix.h"

#include <stdlib.h>

namespace norvane::testing {

TempPrefix::TempPrefix() {
  setenv("NORVANE_PREFIX", dir_.path().c_str(), 1);
}

TempPrefix::~TempPrefix() {
  unsetenv("NORVANE_PREFIX");
}

}  // namespace norvane::testing
