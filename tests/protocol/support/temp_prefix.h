// A fresh machine prefix for one test, removed again afterwards.
#pragma once

#include <string>

#include "tests/support/scratch_dir.h"

namespace norvane::testing {

class TempPrefix {
 public:
  TempPrefix();  // creates it and points NORVANE_PREFIX at it
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  const std::string& path() const { return dir_.path(); }

 private:
  testsupport::ScratchDir dir_{"norvane-test"};
};

}  // namespace norvane::testing
