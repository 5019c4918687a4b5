// What passes between the wizard's user-interface thread and GTK's thread:
// the latest state of the sheet (a snapshot of the window tree with the
// lock), a message box to be answered, and the answer. The user-interface
// thread never waits for GTK: it leaves a frame here and asks GTK's loop to
// look (g_idle_add is safe from any thread); GTK takes the latest frame and
// says when it is ready for the next one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/sheet_snapshot.h"

namespace norvane::platform::gtk {

struct WindowFrame {
  std::shared_ptr<const shell::SheetSnapshot> snapshot;
  bool locked = false;                     // the sheet refuses cancel and close
  std::optional<std::uint64_t> workStart;  // clock tick since which the work runs
  const char* refusedNote = nullptr;       // what a refusal says on this page (UTF-8)
};

// A message box as GTK shows it (UTF-8).
struct BoxRequest {
  int serial = 0;
  std::string caption;
  std::string text;
  UINT icon = 0;         // MB_ICONQUESTION ...
  std::vector<int> ids;  // IDYES, IDNO, ...
  int focused = 0;       // index of the default button
  int cancelIndex = -1;  // what Escape and the close button choose (-1: none)
};

class FrameMailbox {
 public:
  // `wakeGtk` asks GTK's loop to look at the mailbox; any thread.
  explicit FrameMailbox(std::function<void()> wakeGtk) : wakeGtk_(std::move(wakeGtk)) {}

  // ---- the user-interface thread ----
  // Whether GTK is ready for a frame; when not, one is marked as waiting and
  // `onHungry` (set by the front-end) runs once GTK is ready.
  bool ReadyForFrame() {
    if (hungry_) return true;
    pending_ = true;
    return hungry_.load();
  }
  bool HasPending() const { return pending_.load(); }
  void Publish(WindowFrame frame) {
    {
      std::lock_guard lock(mutex_);
      frame_ = std::move(frame);
      hungry_ = false;
      pending_ = false;
    }
    Wake();
  }
  void OpenBox(BoxRequest box) {
    {
      std::lock_guard lock(mutex_);
      box_ = std::move(box);
      answer_.reset();
    }
    Wake();
  }
  std::optional<int> TakeAnswer() {
    std::lock_guard lock(mutex_);
    std::optional<int> a = answer_;
    answer_.reset();
    return a;
  }
  void CloseBox() {
    {
      std::lock_guard lock(mutex_);
      box_.reset();
      boxClosed_ = true;
    }
    Wake();
  }
  void Quit() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    Wake();
  }

  // ---- GTK's thread ----
  struct Taken {
    std::optional<WindowFrame> frame;
    std::optional<BoxRequest> box;  // a box to open
    bool boxClosed = false;         // the open box is done with
    bool quit = false;
  };
  Taken Take() {
    std::lock_guard lock(mutex_);
    Taken t;
    t.frame = std::move(frame_);
    frame_.reset();
    if (box_ && box_->serial != shownBox_) {
      t.box = box_;
      shownBox_ = box_->serial;
    }
    t.boxClosed = boxClosed_;
    boxClosed_ = false;
    t.quit = quit_;
    woken_ = false;
    return t;
  }
  // The user chose button `index` of box `serial`.
  void Answer(int serial, int index) {
    std::lock_guard lock(mutex_);
    if (box_ && box_->serial == serial) answer_ = index;
  }
  // GTK has shown the last frame: the next may come. true when one waits.
  bool FrameShown() {
    hungry_ = true;
    return pending_.load();
  }

 private:
  void Wake() {
    if (!woken_.exchange(true)) wakeGtk_();
  }

  std::function<void()> wakeGtk_;
  std::mutex mutex_;
  std::optional<WindowFrame> frame_;
  std::optional<BoxRequest> box_;
  int shownBox_ = 0;
  bool boxClosed_ = false;
  std::optional<int> answer_;
  bool quit_ = false;
  std::atomic<bool> woken_{false};
  std::atomic<bool> hungry_{true};
  std::atomic<bool> pending_{false};
};

}  // namespace norvane::platform::gtk
