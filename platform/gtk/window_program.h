// The window front-end with everything it runs on, for the program: GTK on
// the process's main thread, the wizard's user-interface thread on a thread
// of its own, the signals that would end the program turned into stop
// requests (an interrupt refused, a termination or a hang-up held while the
// sheet's lock is set), the sleep inhibitor. Once the wizard has ended and
// the window is gone, the notes go to standard error.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace norvane::platform::gtk {

// Whether the environment names a display (WAYLAND_DISPLAY or DISPLAY).
bool DisplayNamed();

class WindowProgram {
 public:
  // Opens the display; nullptr and the reason when GTK cannot.
  static std::unique_ptr<WindowProgram> Open(std::string* why);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // Runs `wizard` (the application) with the window front-end installed on
  // the user-interface thread, and GTK's loop here until it has ended.
  // Returns the wizard's status.
  int Run(const std::function<int()>& wizard);

  struct Parts;

 private:
  WindowProgram();
  std::unique_ptr<Parts> parts_;
};

}  // namespace norvane::platform::gtk
