#include "bench/bench_prefix.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dev/machine_prefix.h"

namespace norvane::bench {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

}  // namespace

BenchPrefix::BenchPrefix() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/norvane-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  prefix_ = folder_ + "/prefix";
  ::setenv("NORVANE_PREFIX", prefix_.c_str(), 1);
  if (!platform::MachinePrefix::Ensure()) prefix_.clear();
}

BenchPrefix::~BenchPrefix() {
  if (folder_.empty()) return;
  ::nftw(folder_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  ::unsetenv("NORVANE_PREFIX");
}

}  // namespace norvane::bench
