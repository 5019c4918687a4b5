// The screen side of the terminal front-end: it draws the latest snapshot of
// the wizard (with a message box over it) on a thread of its own, and routes
// the user's input against what it last drew.
//
// The drawing thread keeps the user-interface thread clear of the terminal: a
// terminal that stops reading blocks the drawing, never the version-up. It
// draws at most one frame per frame interval and only the latest snapshot,
// so a fast animation costs the user-interface thread no more than a read of
// the window tree per frame (ReadyForFrame).
//
// The lines of an edit box are wrapped to the terminal's width, so the
// presenter scrolls them itself (Page Up/Down); where the box's own first
// line changes (the page puts it back to the start), the view follows it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/term/cell_grid.h"
#include "platform/term/display.h"
#include "platform/term/half_block.h"
#include "platform/term/input_router.h"
#include "platform/term/layout.h"
#include "platform/term/painter.h"
#include "platform/term/shell_names.h"

namespace norvane::platform::term {

class Presenter {
 public:
  // `closeNow` ends the wizard without asking (the router's CloseNow); any
  // thread. `wake` has the user-interface thread give its waiting snapshot
  // (HasPending), from the drawing thread. `display` must outlive the presenter.
  Presenter(Display& display, std::function<void()> closeNow, std::function<void()> wake);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Stops drawing; nothing is drawn afterwards. Idempotent.
  void Stop();

  // ---- the user-interface thread ----
  // Whether to publish a new snapshot now. When the drawing thread is not
  // ready for one, the presenter remembers that one waits (HasPending) and
  // the drawing thread calls `wake` once it is ready.
  bool ReadyForFrame();
  bool HasPending() const { return pending_.load(); }
  void Publish(std::shared_ptr<const SheetSnapshot> snapshot);
  void OpenBox(MessageBoxView view, MessageBoxInput input);
  // The index of the button chosen, once the user has chosen.
  std::optional<int> TakeAnswer();
  void CloseBox();

  // ---- any thread ----
  bool BoxOpen() const;
  // The answer that Escape gives to the box, if it has one (a stop request
  // while a box is shown). false when no box is open or Escape does nothing.
  bool AnswerWithEscape();
  // Routes a user's event: to the box while one is open, else to the page.
  void Route(const InputEvent& event);
  // Acts on a stop request against the page drawn last (Cancel, CloseNow).
  void RouteStopRequest(StopRequest request);
  void RequestResize();
  // A short note outside the dialog, shown for a few seconds (a refused key),
  // and only while the page on screen now stays: it belongs to that page.
  void ShowNote(std::string text);
  // While work runs (a progress page is shown): a line outside the dialog
  // with the time since `startTick` (clock ticks); nullopt: none. The note
  // goes when the work starts or ends.
  void SetWorkStart(std::optional<std::uint64_t> startTick);

  // ---- tests ----
  // Waits (bounded, real time) until a frame satisfies `done`; false if none did.
  bool WaitForFrame(const std::function<bool(const CellGrid&)>& done, int boundMs = 10000);
  std::optional<CellGrid> LastFrame() const;

 private:
  struct Box {
    MessageBoxView view;
    MessageBoxInput input;
  };
  struct EditScroll {
    HWND window = nullptr;
    int ownFirstLine = -1;  // the box's first line when `top` was taken from it
    int top = 0;            // the first wrapped line on screen
    int pendingPages = 0;
  };

  void DrawLoop();
  // Under mutex_: the line outside the dialog (elapsed time, note).
  std::string OutsideLine() const;
  // Under mutex_: when the next frame is due without a change (the note
  // expires, the elapsed time moves on).
  std::optional<std::chrono::steady_clock::time_point> NextTick() const;
  // Under mutex_: lays out and paints the latest state into `grid`.
  void Compose(CellGrid& grid);
  // Under mutex_: the layout of `view` (the latest snapshot's, with the box)
  // on `grid`, with a row for the line outside if `outside`.
  const SheetLayout& LayoutOf(const PageView& view, const CellGrid& grid, bool outside);
  void ApplyEditScroll(PageView& view, const SheetLayout& layout, const SheetSnapshot& snapshot);
  void Scroll(int id, int pages);

  Display& display_;
  std::function<void()> closeNow_;
  std::function<void()> wakeUp_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable framed_;
  bool stop_ = false;
  bool dirty_ = false;
  bool resize_ = false;
  std::shared_ptr<const SheetSnapshot> latest_;
  std::optional<Box> box_;
  std::optional<int> answer_;
  std::string note_;
  std::chrono::steady_clock::time_point noteUntil_{};
  std::uint64_t notePage_ = 0;  // the input epoch of the page the note belongs to
  std::optional<std::uint64_t> workStart_;
  EditScroll edit_;
  // What was drawn last: input is routed against it.
  std::shared_ptr<const SheetSnapshot> drawn_;
  PageView drawnView_;
  SheetLayout drawnLayout_;
  std::optional<CellGrid> lastFrame_;
  // When the last frame went to the display (the screen's own time).
  std::optional<std::chrono::steady_clock::time_point> lastShown_;
  // The picture cells of the last side picture, kept while it and its place stay.
  std::shared_ptr<const PixelSurface> cellsOf_;
  CellRect cellsAt_;
  PictureCells cells_;
  FrameCells frameCells_;
  // The last layout and what it was made of (the snapshot is kept, so that
  // its side picture is still there to compare with).
  struct LayoutMemo {
    std::shared_ptr<const SheetSnapshot> snapshot;
    PageView view;
    int columns = 0;
    int rows = 0;
    bool outside = false;
    SheetLayout layout;
  };
  std::optional<LayoutMemo> layoutMemo_;

  std::atomic<bool> hungry_{true};
  std::atomic<bool> pending_{false};
  std::thread thread_;
};

}  // namespace norvane::platform::term
