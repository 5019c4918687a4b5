// Decodes what an xterm-compatible terminal sends in raw mode: text in UTF-8,
// control characters, CSI and SS3 key sequences with their modifier
// parameter ("\x1b[1;6D" is Ctrl+Shift+Left, "\x1b[15;6~" Ctrl+Shift+F5),
// Alt as a leading ESC, and SGR mouse reports ("\x1b[<0;x;yM").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/term/input_event.h"

namespace norvane::platform::term {

class InputParser {
 public:
  // Decodes as much of the bytes received so far as forms whole events. An
  // incomplete sequence at the end waits for more bytes or for Flush().
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);

  // The terminal has been quiet for a moment: what is still held is not the
  // start of a longer sequence. A lone ESC is the Escape key.
  void Flush(std::vector<InputEvent>& out);

  bool HasPending() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

}  // namespace norvane::platform::term
