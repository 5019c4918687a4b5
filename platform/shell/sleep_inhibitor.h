// Keeps the machine awake while the handset is being rewritten: a sleep,
// shutdown or idle action in the middle of a version-up would leave the
// handset unable to start. Where systemd-logind runs, the lock is held by
// systemd-inhibit around a child that lives until the lock is released; the
// child reads a pipe of ours, so the lock also ends if this process dies.
// Where logind is not there, nothing is held and the version-up goes on.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace norvane::platform::shell {

inline constexpr const char* kInhibitWhy = "HV82TL firmware version-up in progress";

class SleepInhibitor {
 public:
  struct Options {
    std::string inhibitProgram = "/usr/bin/systemd-inhibit";
    // The child that holds the lock until its standard input closes.
    std::string holdProgram = "/bin/cat";
    // Whether logind is running; by default, whether it has published its seats.
    std::function<bool()> logindRunning;
  };

  SleepInhibitor();
  explicit SleepInhibitor(Options options);
  ~SleepInhibitor();
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Takes the lock; false (with Note() saying why) where it cannot be had.
  // Taking a lock already held does nothing.
  bool Acquire();
  // Releases the lock, if held, and waits for its holder to end. When the
  // holder had ended by itself (systemd-inhibit refused), Note() says so.
  void Release();
  bool Held() const { return child_ > 0; }
  // After Release: whether the lock was held from Acquire to Release.
  bool WasHeldThroughout() const { return heldThroughout_; }
  // One line for the log: what Acquire did, or what Release found.
  const std::string& Note() const { return note_; }

 private:
  Options options_;
  pid_t child_ = -1;
  int holdFd_ = -1;
  bool heldThroughout_ = false;
  std::string note_;
};

}  // namespace norvane::platform::shell
