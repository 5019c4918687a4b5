// Wall time of a measured stretch, for benchmarks that time a whole run
// themselves (Google Benchmark's manual time). The system's own code reads
// time only through its clock; a benchmark measures the system from outside.
#pragma once

#include <time.h>

namespace norvane::bench {

class Stopwatch {
 public:
  Stopwatch() { ::clock_gettime(CLOCK_MONOTONIC, &start_); }
  double Seconds() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start_.tv_sec) +
           static_cast<double>(now.tv_nsec - start_.tv_nsec) / 1e9;
  }

 private:
  timespec start_{};
};

// CPU time of the calling thread, in seconds.
inline double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace norvane::bench
