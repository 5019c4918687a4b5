#include "tests/reliability/process_resources.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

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

// A sanitizer's runtime starts threads of its own the first time the program
// starts one (ThreadSanitizer's background thread) and keeps them to the end:
// they are not a run's, so they are made to exist before anything is looked
// at, and every look sees them on both sides.
void StartTheRuntimesThreads() {
  static const bool started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)started;
}

}  // namespace

ProcessResources ProcessResources::Now() {
  StartTheRuntimesThreads();
  ProcessResources r;
  for (const std::string& fd : Entries("/proc/self/fd")) {
    char target[512] = {};
    const std::string link = "/proc/self/fd/" + fd;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    r.descriptors.push_back(fd + " -> " +
                            (n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?"));
  }
  std::sort(r.descriptors.begin(), r.descriptors.end());
  for (const std::string& task : Entries("/proc/self/task")) {
    std::string name;
    if (std::FILE* f = std::fopen(("/proc/self/task/" + task + "/comm").c_str(), "r")) {
      char text[64] = {};
      if (std::fgets(text, sizeof text, f) != nullptr) name = text;
      std::fclose(f);
    }
    if (!name.empty() && name.back() == '\n') name.pop_back();
    r.threads.push_back(task + " " + name);
  }
  std::sort(r.threads.begin(), r.threads.end());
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
  for (const std::string& t : after.threads) {
    if (!std::binary_search(before.threads.begin(), before.threads.end(), t)) {
      leaks.push_back("thread left running: " + t);
    }
  }
  return leaks;
}

}  // namespace norvane::reliability
