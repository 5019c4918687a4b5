// A machine prefix in a fresh temporary folder for the lifetime of the
// object; NORVANE_PREFIX points at it meanwhile.
#pragma once

#include <string>

#include "tests/support/scratch_dir.h"

namespace norvane::reliability {

class ScratchPrefix {
 public:
  ScratchPrefix();
  ~ScratchPrefix();
  ScratchPrefix(const ScratchPrefix&) = delete;
  ScratchPrefix& operator=(const ScratchPrefix&) = delete;

  const std::string& path() const { return path_; }
  std::string TraceLog() const { return path_ + "/drive_c/HV82TL.log"; }

 private:
  testsupport::ScratchDir dir_{"norvane-rel"};
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace norvane::reliability
