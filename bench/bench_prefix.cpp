/*
 * Builds a prefix inside the scratch folder; path() is also empty when Ensure fails, so check it
 * before use.
 */
#include "bench/bench_prefix.h"

#include <stdlib.h>

#include "platform/prefix/machine_prefix.h"

namespace norvane::bench {

BenchPrefix::BenchPrefix() {
  if (!folder_.ok()) return;
  prefix_ = folder_ / "prefix";
  ::setenv("NORVANE_PREFIX", prefix_.c_str(), 1);
  if (!platform::MachinePrefix::Ensure()) prefix_.clear();
}

BenchPrefix::~BenchPrefix() {
  if (folder_.ok()) ::unsetenv("NORVANE_PREFIX");
}

}  // namespace norvane::bench
