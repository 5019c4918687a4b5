#include "tests/reliability/process_resources.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

namespace norvane::reliability {
namespace {

std::vector<std::string> Entries(const char* folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder)) {
    const int own = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == std::to_string(own)) continue;
      names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace

ProcessResources ProcessResources::Now() {
  ProcessResources r;
  for (const std::string& fd : Entries("/proc/self/fd")) {
    char target[512] = {};
    const std::string link = "/proc/self/fd/" + fd;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    r.descriptors.push_back(fd + " -> " +
                            (n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?"));
  }
  std::sort(r.descriptors.begin(), r.descriptors.end());
  r.threads = static_cast<int>(Entries("/proc/self/task").size());
  return r;
}

std::vector<std::string> ProcessResources::Leaks(const ProcessResources& before,
                                                 const ProcessResources& after) {
  std::vector<std::string> leaks;
  for (const std::string& d : after.descriptors) {
    if (!std::binary_search(before.descriptors.begin(), before.descriptors.end(), d)) {
      leaks.push_back("file descriptor left open: " + d);
    }
  }
  if (after.threads > before.threads) {
    leaks.push_back(std::to_string(after.threads - before.threads) + " thread(s) left running");
  }
  return leaks;
}

}  // namespace norvane::reliability
