// What the program does around one run of the wizard: the support log's
// header, the demo package's restriction to simulated handsets, the watcher
// that announces a real handset's ports, and, after a failure, the cause and
// the support log's path on standard error.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/usb/usb_watcher.h"

namespace norvane::app {

// The support log's last line for a run that ended with `exitStatus`.
const char* OutcomeOfStatus(int exitStatus);

class RunSupport {
 public:
  RunSupport();
  ~RunSupport();

  // False, with the reason, when the run must not start (malformed USB
  // settings in the environment).
  bool Begin(std::string* error);
  // Ends the support log with the run's exit status and, after a failure,
  // tells `err` what the wizard saw and where the log is.
  void End(int exitStatus, std::FILE* err);

 private:
  std::unique_ptr<platform::UsbWatcher> watcher_;
};

}  // namespace norvane::app
