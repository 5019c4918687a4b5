// A machine prefix of the benchmark's own, in a fresh temporary folder, for
// as long as the object lives: NORVANE_PREFIX points at it, so that the
// system and the simulated handset meet there and nowhere else.
#pragma once

#include <string>

#include "tests/support/scratch_dir.h"

namespace norvane::bench {

class BenchPrefix {
 public:
  BenchPrefix();
  ~BenchPrefix();
  BenchPrefix(const BenchPrefix&) = delete;
  BenchPrefix& operator=(const BenchPrefix&) = delete;

  // Empty when no temporary folder could be made.
  const std::string& path() const { return prefix_; }
  // The temporary folder that holds the prefix, for the benchmark's own
  // files; removed with it.
  const std::string& folder() const { return folder_.path(); }

 private:
  testsupport::ScratchDir folder_{"norvane-bench"};
  std::string prefix_;
};

}  // namespace norvane::bench
