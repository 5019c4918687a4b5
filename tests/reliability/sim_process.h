// hv82tl-sim as a process of its own, on ptys announced in a machine prefix,
// with the real clock sped up for both sides.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace norvane::reliability {

class SimProcess {
 public:
  // Starts the simulator with `args` besides its package, report and ready
  // file, and waits (in real time, bounded) until its ports are announced.
  // `timing`: the handset's own pace, "realistic" (a real handset's, sped up
  // by the time scale) or "fast".
  SimProcess(const std::string& program, const std::string& prefix, double timeScale,
             const std::string& timing, const std::vector<std::string>& args);
  // Stops it if it still runs.
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool ready() const { return ready_; }
  // Stops it as a user would (SIGTERM, unless it ended by itself) and returns
  // its JSON report; empty when there is none.
  std::string Stop();

 private:
  testsupport::ScratchDir scratch_{"norvane-sim"};
  std::string dir_;  // empty when the scratch folder could not be made
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The value of `"key": ` in each object of the report's "images" list, in order.
std::vector<std::string> ImageField(const std::string& report, const std::string& key);

}  // namespace norvane::reliability
