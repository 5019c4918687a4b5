// hv82tl-sim as a child of the benchmark, at --timing fast, from its start
// until it has ended: the far end of the version-up figure and of its bound.
#pragma once

#include <sys/types.h>

#include <string>

namespace norvane::bench {

class SimulatedHandset {
 public:
  SimulatedHandset() = default;
  ~SimulatedHandset();
  SimulatedHandset(const SimulatedHandset&) = delete;
  SimulatedHandset& operator=(const SimulatedHandset&) = delete;

  // Starts `program` (in the prefix that NORVANE_PREFIX names, with the
  // process's environment) and waits until its ports are up; its ready file
  // and report go into `folder`.
  bool Start(const std::string& program, const std::string& folder, std::string* error);
  // Waits for it to end by itself (it does once finalised and let go of),
  // stopping it after 10 s; its report.
  std::string Finish();
  // Stops it now.
  void Stop();

 private:
  pid_t pid_ = 0;
  std::string ready_, report_;
};

}  // namespace norvane::bench
