// The wizard in the terminal on standard input, from start to end: takes
// over the terminal, installs the terminal front-end and the keys typed at
// start as the key state, runs the wizard and gives the terminal back.
#pragma once

#include <functional>

namespace norvane::platform::term {

// Returns what `wizard` returns. Without a terminal to draw in, the wizard is
// not run: a message says why on standard error and the result is the status
// of a wizard that could not start (3).
int RunInTerminal(const std::function<int()>& wizard);

}  // namespace norvane::platform::term
