/*
 * Spawns the simulator as a child process, polls for the ready file it leaves in a scratch folder
 * and later reads the JSON report from the same folder. Stop() ends and reaps the child before it
 * reads the report, and the destructor goes through Stop() too. ImageField picks values out of
 * that report by plain string search.
 */
#include "tests/reliability/sim_process.h"
#include "tests/support/read_file.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

extern char** environ;

namespace norvane::reliability {
namespace {

void PauseRealTime(int ms) {
  std::mutex m;
  std::condition_variable never;
  std::unique_lock lock(m);
  never.wait_for(lock, std::chrono::milliseconds(ms), [] { return false; });
}

}  // namespace

SimProcess::SimProcess(const std::string& program, const std::string& prefix, double timeScale,
                       const std::string& timing, const std::vector<std::string>& args) {
  if (!scratch_.ok()) return;
  dir_ = scratch_.path();
  std::vector<std::string> argv = {
      program,    "--timing",           timing, "--ready-file", dir_ + "/ready",
      "--report", dir_ + "/report.json"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The scale goes over as a whole number: 2.5 becomes 3.
  std::vector<std::string> env = {"NORVANE_PREFIX=" + prefix,
                                  "NORVANE_TIME_SCALE=" + std::to_string(std::lround(timeScale))};
  // Inherited NORVANE_ variables are dropped, so the child sees only the two set above.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("NORVANE_", 0) != 0) env.emplace_back(*e);
  }
  // These pointers lead into argv and env, which must not change until posix_spawn returns.
  std::vector<char*> cargv, cenv;
  for (std::string& a : argv) cargv.push_back(a.data());
  for (std::string& e : env) cenv.push_back(e.data());
  cargv.push_back(nullptr);
  cenv.push_back(nullptr);
  if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, cargv.data(), cenv.data()) != 0) {
    pid_ = -1;
    return;
  }
  // It reads and checks the whole package first.
  for (int i = 0; i < 3000 && !ready_; ++i) {
    // At 20 ms a poll, the 3000 polls give up after about a minute.
    ready_ = access((dir_ + "/ready").c_str(), F_OK) == 0;
    if (!ready_) PauseRealTime(20);
  }
}

SimProcess::~SimProcess() {
  Stop();
}

std::string SimProcess::Stop() {
  if (pid_ > 0) {
    int status = 0;
    // 0 means the child still runs. One that has ended is reaped by this call and gets no signal.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  return dir_.empty() ? std::string() : testsupport::ReadFile(dir_ + "/report.json");
}

std::vector<std::string> ImageField(const std::string& report, const std::string& key) {
  std::vector<std::string> values;
  const std::size_t list = report.find("\"images\": [");
  const std::size_t end = report.find(']', list);
  if (list == std::string::npos || end == std::string::npos) return values;
  const std::string needle = "\"" + key + "\": ";
  for (std::size_t at = report.find(needle, list); at != std::string::npos && at < end;
       at = report.find(needle, at + 1)) {
    const std::size_t from = at + needle.size();
    // The raw text up to the next comma or brace, so a string value keeps its quotes.
    values.push_back(report.substr(from, report.find_first_of(",}", from) - from));
  }
  return values;
}

}  // namespace norvane::reliability
