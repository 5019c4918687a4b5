/*
 * Runs a simulator as a child process: a file that the child creates shows that it is up, and its
 * report is read only after it has been reaped. pid_ ties the methods together: it is nonzero
 * while a child is left to reap, so Finish, Stop and the destructor may follow one another without
 * signalling a pid twice.
 */
#include "bench/sim_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace norvane::bench {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool SimulatedHandset::Start(const std::string& program, const std::string& folder,
                             std::string* error) {
  ready_ = folder + "/ready";
  report_ = folder + "/report.json";
  std::vector<std::string> args = {program, "--timing", "fast", "--ready-file",
                                   ready_,  "--report", report_};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    *error = "cannot start " + program;
    pid_ = 0;
    return false;
  }
  for (int waited = 0; waited < 10000 && !Exists(ready_); waited += 5) ::poll(nullptr, 0, 5);
  // On a timeout pid_ stays set, so that Stop or the destructor still ends the child.
  if (!Exists(ready_)) {
    *error = "hv82tl-sim did not come up";
    return false;
  }
  return true;
}

std::string SimulatedHandset::Finish() {
  if (pid_ == 0) return "";
  int status = 0;
  int waited = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // waited grows in steps of 5, so it equals 10000 once: one SIGTERM, then the loop goes on
    // until the child is reaped.
    if (waited == 10000) ::kill(pid_, SIGTERM);
    ::poll(nullptr, 0, 5);
    waited += 5;
  }
  pid_ = 0;
  return ReadText(report_);
}

void SimulatedHandset::Stop() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = 0;
}

SimulatedHandset::~SimulatedHandset() {
  Stop();
}

}  // namespace norvane::bench
