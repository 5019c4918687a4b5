// The modal loop of a message box, as every front-end runs it: the thread's
// messages go on (timers, painting) while the user decides, and a program
// that is to end gets the answer that changes least.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <optional>

namespace norvane::platform::shell {

struct BoxLoop {
  std::function<void()> refresh;                   // shows what changed, if anything did
  std::function<std::optional<int>()> takeAnswer;  // the button the user chose, once
  std::function<bool()> ending;                    // the program is to end
  std::function<void()> wait;                      // until input, a message or a timer
};

// The index of the button chosen; `fallback` when the program ends first.
int RunBoxLoop(const BoxLoop& loop, int fallback);

}  // namespace norvane::platform::shell
