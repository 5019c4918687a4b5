// What the process holds of the system: open file descriptors and threads, as
// /proc/self lists them. A run that leaves one behind leaks it.
#pragma once

#include <string>
#include <vector>

namespace norvane::reliability {

struct ProcessResources {
  std::vector<std::string> descriptors;  // "fd -> target"
  std::vector<std::string> threads;      // "tid name"

  static ProcessResources Now();
  // What `after` holds beyond `before`, in words; empty when nothing.
  static std::vector<std::string> Leaks(const ProcessResources& before,
                                        const ProcessResources& after);
};

}  // namespace norvane::reliability
