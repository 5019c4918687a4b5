// A private temporary directory that goes away with the test.
#pragma once

#include "tests/support/scratch_dir.h"

namespace norvane::sim::test {

class TempDir : public testsupport::ScratchDir {
 public:
  TempDir() : ScratchDir("hv82tl-sim-test") {}
};

}  // namespace norvane::sim::test
