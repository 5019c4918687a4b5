// The window front-end on the user-interface thread: the framework's calls
// read the window tree into a frame (the snapshot with the sheet's lock) and
// leave it for GTK's thread, which shows it with native widgets; a message
// box is left the same way and the thread pumps its queue until GTK's user
// answers, as the box's own loop would.
//
// As the terminal's front-end does, it watches the sheet's lock (the elapsed
// time, the sleep inhibitor, a stop request refused or held), gives the state
// of the tree before the thread blocks when anything changed, and is reached
// by the other threads through a repaint of the sheet, which arrives however
// busy the queue is. It never waits for GTK.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/window_frame.h"
#include "platform/shell/interrupt_policy.h"
#include "platform/shell/lock_watch.h"
#include "platform/shell/window_tree_reader.h"
#include "platform/ui/front_end.h"

namespace norvane::platform::gtk {

class WindowFrontEnd final : public FrontEnd {
 public:
  // `inhibitor` may be nullptr. Both must outlive this.
  WindowFrontEnd(FrameMailbox& mailbox, shell::SleepInhibitor* inhibitor);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  const std::vector<std::string>& Notes() const { return lock_.Notes(); }

  // ---- any thread ----
  // A stop request (a signal, the window's close button while a box is
  // open): refused while the lock holds (false: the caller shows the note),
  // held for a termination or hang-up, else acted on.
  bool Request(shell::StopRequest request);
  // The user-interface thread has a newer state to give (GTK is ready).
  void Poke();

  // ---- FrontEnd (user-interface thread) ----
  void SheetOpened(HWND sheet) override;
  void SheetClosed(HWND sheet) override;
  void PageChanged(HWND sheet, int index) override;
  void WindowPainted(HWND hwnd) override;
  int AskMessageBox(const MessageBoxRequest& box) override;
  bool OnIdle(HWND sheet) override;

 private:
  void Refresh();
  void Publish();
  void PresentBeforeBlocking(std::uint32_t pauseMs);
  void CheckLock();
  bool CloseIfAsked(HWND sheet);
  void Act(shell::StopRequest request);

  FrameMailbox& mailbox_;
  shell::LockWatch lock_;
  shell::WindowTreeReader reader_;
  HWND sheet_ = nullptr;
  std::atomic<HWND> pokeSheet_{nullptr};
  std::uint64_t publishedGeneration_ = 0;
  int boxes_ = 0;
  int boxSerial_ = 0;
  std::atomic<bool> closeRequested_{false};
  std::atomic<bool> cancelRequested_{false};
  std::mutex policyMutex_;
  shell::InterruptPolicy policy_;
};

}  // namespace norvane::platform::gtk
