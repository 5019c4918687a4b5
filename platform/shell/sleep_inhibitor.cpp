#include "platform/shell/sleep_inhibitor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/fd/unique_fd.h"

extern char** environ;

namespace norvane::platform::shell {
namespace {

// logind answers on the system bus of a machine that systemd runs: without
// either, systemd-inhibit can only fail.
bool DefaultLogindRunning() {
  const char* bus = getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const bool haveBus =
      (bus != nullptr && *bus != '\0') || access("/run/dbus/system_bus_socket", F_OK) == 0;
  return haveBus && access("/run/systemd/system", F_OK) == 0 &&
         access("/run/systemd/seats", F_OK) == 0;
}

}  // namespace

SleepInhibitor::SleepInhibitor() : SleepInhibitor(Options{}) {}

SleepInhibitor::SleepInhibitor(Options options) : options_(std::move(options)) {
  if (!options_.logindRunning) options_.logindRunning = DefaultLogindRunning;
}

SleepInhibitor::~SleepInhibitor() {
  Release();
}

bool SleepInhibitor::Acquire() {
  if (Held()) return true;
  if (access(options_.inhibitProgram.c_str(), X_OK) != 0) {
    note_ = "no " + options_.inhibitProgram + ": the version-up runs without a sleep inhibitor";
    return false;
  }
  if (!options_.logindRunning()) {
    note_ = "systemd-logind is not running: the version-up runs without a sleep inhibitor";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    note_ = "no pipe for the sleep inhibitor: the version-up runs without it";
    return false;
  }
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group: the hang-up of a closed terminal must not end the
  // lock while the version-up goes on. Default signal actions and no mask.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE}) sigaddset(&defaults, s);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string what = "--what=sleep:shutdown:idle";
  std::string who = "--who=norvane";
  std::string why = std::string("--why=") + kInhibitWhy;
  std::string mode = "--mode=block";
  std::vector<char*> argv = {
      options_.inhibitProgram.data(), what.data(), who.data(), why.data(), mode.data(),
      options_.holdProgram.data(),    nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, options_.inhibitProgram.c_str(), &actions, &attributes,
                             argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  readEnd.Reset();
  if (rc != 0) {
    note_ = "systemd-inhibit could not be started: the version-up runs without a sleep inhibitor";
    return false;
  }
  child_ = pid;
  holdFd_ = writeEnd.Release();
  note_ = "systemd-inhibit asked to hold off sleep, shutdown and idle";
  return true;
}

void SleepInhibitor::Release() {
  heldThroughout_ = false;
  if (child_ > 0) {
    // The holder runs until its pipe closes, so a child that has already
    // ended never held the lock: systemd-inhibit refused (no bus, no right).
    // Look before closing the pipe: afterwards the holder ends at once.
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (holdFd_ >= 0) {
      close(holdFd_);  // the holder reads end of file and ends, and with it the lock
      holdFd_ = -1;
    }
    if (ended == child_) {
      note_ = "systemd-inhibit ended by itself (status " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
              "): the version-up ran without a sleep inhibitor";
    } else {
      // Ending the group bounds the wait even if the holder does not notice
      // the closed pipe.
      kill(-child_, SIGTERM);
      while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      note_ = "sleep, shutdown and idle were inhibited while the version-up ran";
      heldThroughout_ = true;
    }
    child_ = -1;
  }
  if (holdFd_ >= 0) {
    close(holdFd_);
    holdFd_ = -1;
  }
}

}  // namespace norvane::platform::shell
