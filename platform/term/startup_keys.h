// The keys held while the program starts. A terminal reports key presses, not
// which keys are down, so the keys typed before the wizard appears stand for
// the keys held at that moment: a press of Ctrl+Shift+Left means that Ctrl,
// Shift and Left are held. A modifier counts as held only when it came with
// every key typed, so that Ctrl+Left followed by Shift+F5 holds neither
// combination. Once the wizard has appeared, nothing counts as held.
#pragma once

#include <mutex>
#include <set>
#include <vector>

#include "platform/term/input_event.h"

namespace norvane::platform::term {

class StartupKeys {
 public:
  void Record(const InputEvent& event);
  // The wizard has appeared: later calls of IsHeld answer false.
  void Close();
  bool IsHeld(int virtualKey) const;

 private:
  mutable std::mutex mutex_;
  bool closed_ = false;
  bool any_ = false;
  bool shift_ = true;
  bool ctrl_ = true;
  bool alt_ = true;
  std::set<int> keys_;
};

}  // namespace norvane::platform::term
