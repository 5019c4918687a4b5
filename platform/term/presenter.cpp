#include "platform/term/presenter.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock/clock.h"
#include "platform/shell/elapsed_time.h"
#include "platform/term/painter.h"
#include "platform/term/posting_actions.h"

namespace norvane::platform::term {
namespace {

// At most one frame per interval: a terminal needs no more, and the
// animation of a sped-up demo would otherwise keep a core busy drawing.
constexpr auto kFrameInterval = std::chrono::milliseconds(20);
// How long a note stays, and how often the elapsed time is redrawn (the
// screen's own pace, not the program's clock).
constexpr auto kNoteShown = std::chrono::seconds(4);
constexpr auto kElapsedRedraw = std::chrono::milliseconds(500);

// The screen's own time, for what only the eye needs (how long a note stays):
// nothing of the wizard waits on it, so it is not the program's clock.
std::chrono::steady_clock::time_point ScreenNow() {
  return std::chrono::steady_clock::now();  // clock-exempt: the screen's pace, not the program's
}

}  // namespace

Presenter::Presenter(Display& display, std::function<void()> closeNow, std::function<void()> wake)
    : display_(display), closeNow_(std::move(closeNow)), wakeUp_(std::move(wake)) {
  thread_ = std::thread([this] { DrawLoop(); });
}

Presenter::~Presenter() {
  Stop();
}

void Presenter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  framed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool Presenter::ReadyForFrame() {
  if (hungry_) return true;
  pending_ = true;
  // The drawing thread sets `hungry_` before it looks at `pending_`, and this
  // thread sets `pending_` before it looks at `hungry_` again: one of the two
  // sees the other, so a waiting snapshot is never forgotten.
  return hungry_.load();
}

void Presenter::Publish(std::shared_ptr<const SheetSnapshot> snapshot) {
  {
    std::lock_guard lock(mutex_);
    latest_ = std::move(snapshot);
    dirty_ = true;
    hungry_ = false;
    pending_ = false;
  }
  wake_.notify_all();
}

void Presenter::OpenBox(MessageBoxView view, MessageBoxInput input) {
  {
    std::lock_guard lock(mutex_);
    view.focused = input.focused;
    box_ = Box{std::move(view), std::move(input)};
    answer_.reset();
    dirty_ = true;
  }
  wake_.notify_all();
}

std::optional<int> Presenter::TakeAnswer() {
  std::lock_guard lock(mutex_);
  std::optional<int> answer = answer_;
  answer_.reset();
  return answer;
}

void Presenter::CloseBox() {
  {
    std::lock_guard lock(mutex_);
    box_.reset();
    answer_.reset();
    dirty_ = true;
  }
  wake_.notify_all();
}

bool Presenter::BoxOpen() const {
  std::lock_guard lock(mutex_);
  return box_.has_value();
}

bool Presenter::AnswerWithEscape() {
  {
    std::lock_guard lock(mutex_);
    if (!box_ || box_->input.cancelIndex < 0) return false;
    answer_ = box_->input.cancelIndex;
  }
  TheClock().Notify();
  return true;
}

void Presenter::Route(const InputEvent& event) {
  std::shared_ptr<const SheetSnapshot> drawn;
  PageView view;
  SheetLayout layout;
  {
    std::lock_guard lock(mutex_);
    if (box_) {
      const std::optional<int> chosen = RouteMessageBoxInput(event, drawnLayout_, box_->input);
      if (chosen) {
        answer_ = chosen;
      } else {
        box_->view.focused = box_->input.focused;
        dirty_ = true;
      }
    } else {
      drawn = drawn_;
      view = drawnView_;
      layout = drawnLayout_;
    }
  }
  if (drawn == nullptr) {
    // A box was answered or redrawn.
    TheClock().Notify();
    wake_.notify_all();
    return;
  }
  PostingActions actions(
      *drawn, [this](int id, int pages) { Scroll(id, pages); }, closeNow_);
  RoutePageInput(event, view, layout, actions);
}

void Presenter::RouteStopRequest(StopRequest request) {
  std::shared_ptr<const SheetSnapshot> drawn;
  {
    std::lock_guard lock(mutex_);
    drawn = drawn_ != nullptr ? drawn_ : latest_;
  }
  const SheetSnapshot none;
  PostingActions actions(drawn != nullptr ? *drawn : none, nullptr, closeNow_);
  RouteStop(request, actions);
}

void Presenter::RequestResize() {
  {
    std::lock_guard lock(mutex_);
    resize_ = true;
    dirty_ = true;
  }
  wake_.notify_all();
}

void Presenter::ShowNote(std::string text) {
  {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<const SheetSnapshot>& shown = drawn_ != nullptr ? drawn_ : latest_;
    note_ = std::move(text);
    noteUntil_ = ScreenNow() + kNoteShown;
    notePage_ = shown != nullptr ? shown->inputEpoch : 0;
    dirty_ = true;
  }
  wake_.notify_all();
}

void Presenter::SetWorkStart(std::optional<std::uint64_t> startTick) {
  {
    std::lock_guard lock(mutex_);
    if (workStart_ == startTick) return;
    workStart_ = startTick;
    note_.clear();  // it spoke of the work that refused: that is over
    dirty_ = true;
  }
  wake_.notify_all();
}

std::string Presenter::OutsideLine() const {
  std::string line;
  if (workStart_) {
    const std::uint64_t now = TheClock().Now();
    line = shell::ElapsedText(now > *workStart_ ? now - *workStart_ : 0);
  }
  if (!note_.empty() && ScreenNow() < noteUntil_ && latest_ != nullptr &&
      latest_->inputEpoch == notePage_) {
    line += (line.empty() ? "" : "   ") + note_;
  }
  return line;
}

std::optional<std::chrono::steady_clock::time_point> Presenter::NextTick() const {
  std::optional<std::chrono::steady_clock::time_point> next;
  const auto now = ScreenNow();
  if (!note_.empty() && now < noteUntil_) next = noteUntil_;
  // The elapsed time moves on in every frame: it needs a frame of its own
  // only when none came for a while (no animation plays).
  const auto elapsedDue = (lastShown_ ? *lastShown_ : now) + kElapsedRedraw;
  if (workStart_ && (!next || elapsedDue < *next)) next = elapsedDue;
  return next;
}

void Presenter::Scroll(int, int pages) {
  {
    std::lock_guard lock(mutex_);
    edit_.pendingPages += pages;
    dirty_ = true;
  }
  wake_.notify_all();
}

bool Presenter::WaitForFrame(const std::function<bool(const CellGrid&)>& done, int boundMs) {
  std::unique_lock lock(mutex_);
  return framed_.wait_for(lock, std::chrono::milliseconds(boundMs),
                          [&] { return stop_ || (lastFrame_ && done(*lastFrame_)); }) &&
         lastFrame_ && done(*lastFrame_);
}

std::optional<CellGrid> Presenter::LastFrame() const {
  std::lock_guard lock(mutex_);
  return lastFrame_;
}

void Presenter::ApplyEditScroll(PageView& view, const SheetLayout& layout,
                                const SheetSnapshot& snapshot) {
  for (const ControlPlace& place : layout.controls) {
    ControlView& c = view.controls[place.index];
    if (c.kind != ControlKind::kEdit) continue;
    const HWND window =
        place.index < snapshot.controls.size() ? snapshot.controls[place.index] : nullptr;
    if (window != edit_.window || c.firstLine != edit_.ownFirstLine) {
      // The box itself moved (or it is another box): start where it starts.
      const int own =
          std::clamp(c.firstLine, 0, std::max(static_cast<int>(place.lineStarts.size()) - 1, 0));
      edit_.window = window;
      edit_.ownFirstLine = c.firstLine;
      edit_.top = place.lineStarts.empty() ? 0 : place.lineStarts[static_cast<std::size_t>(own)];
    }
    const int inner = std::max(place.rect.height - 2, 1);
    const int total = static_cast<int>(place.lines.size());
    edit_.top = std::clamp(edit_.top + edit_.pendingPages * inner, 0, std::max(total - inner, 0));
    edit_.pendingPages = 0;
    c.firstLine = edit_.top;  // the painter counts the wrapped lines
    return;                   // one edit box per page is scrolled so
  }
  edit_.pendingPages = 0;
}

const SheetLayout& Presenter::LayoutOf(const PageView& view, const CellGrid& grid, bool outside) {
  // Most frames change only what is drawn at the places (the animation's
  // frame, the bar): the places are those of the frame before.
  if (layoutMemo_ && layoutMemo_->columns == grid.Columns() && layoutMemo_->rows == grid.Rows() &&
      layoutMemo_->outside == outside && SameLayoutInput(layoutMemo_->view, view)) {
    return layoutMemo_->layout;
  }
  SheetLayout layout = LayoutSheet(view, grid.Columns(), grid.Rows());
  if (outside && !HasRowOutside(layout) && grid.Rows() > 1) {
    // The line gets a row of its own, the dialog's last, rather than run
    // into the caption.
    layout = LayoutSheet(view, grid.Columns(), grid.Rows() - 1);
  }
  layoutMemo_ = LayoutMemo{latest_, view, grid.Columns(), grid.Rows(), outside, std::move(layout)};
  return layoutMemo_->layout;
}

void Presenter::Compose(CellGrid& grid) {
  PageView view = latest_->view;
  if (box_) view.messageBox = box_->view;
  const std::string outside = OutsideLine();
  SheetLayout layout = LayoutOf(view, grid, !outside.empty());
  ApplyEditScroll(view, layout, *latest_);

  if (latest_->sidePicture != cellsOf_ || layout.picture.width != cellsAt_.width ||
      layout.picture.height != cellsAt_.height) {
    cellsOf_ = latest_->sidePicture;
    cellsAt_ = layout.picture;
    cells_ = cellsOf_ != nullptr && layout.picture.width > 0 && layout.picture.height > 0
                 ? RenderHalfBlocks(*cellsOf_, layout.picture.width, layout.picture.height)
                 : PictureCells{};
  }
  if (layout.fits) {
    PaintSheet(view, layout, cells_, grid, &frameCells_);
    PaintOutsideLine(layout, outside, grid);
  } else {
    // Buttons drawn into each other help nobody: one line says what is wrong
    // until the terminal grows. Keys still act on the page; clicks find
    // nothing.
    PaintTooSmall(grid);
    layout.buttons.clear();
    layout.controls.clear();
  }
  drawn_ = latest_;
  drawnView_ = std::move(view);
  drawnLayout_ = std::move(layout);
}

void Presenter::DrawLoop() {
  // The frame being composed; the one before it is lastFrame_. Both keep
  // their cells from frame to frame, so a frame allocates nothing.
  std::optional<CellGrid> work;
  std::unique_lock lock(mutex_);
  while (true) {
    if (const auto tick = NextTick()) {
      if (!wake_.wait_until(lock, *tick, [this] { return stop_ || dirty_; })) dirty_ = true;
    } else {
      wake_.wait(lock, [this] { return stop_ || dirty_; });
    }
    if (stop_) return;
    // At most one frame per interval: a change that comes sooner waits for
    // the rest of it, together with whatever else changes meanwhile. A
    // change after a longer quiet is drawn at once, with one wake-up.
    if (lastShown_) {
      const auto due = *lastShown_ + kFrameInterval;
      if (ScreenNow() < due && wake_.wait_until(lock, due, [this] { return stop_; })) return;
    }
    dirty_ = false;
    const bool resize = resize_;
    resize_ = false;
    lock.unlock();
    if (resize) display_.Resize();
    const int columns = std::max(display_.Columns(), 1);
    const int rows = std::max(display_.Rows(), 1);
    // The painter starts every frame from a cleared grid itself.
    if (!work || work->Columns() != columns || work->Rows() != rows) work.emplace(columns, rows);
    lock.lock();
    if (latest_ != nullptr) {
      Compose(*work);
      std::swap(lastFrame_, work);
      lock.unlock();
      // Only this thread changes lastFrame_, so it may read it unlocked. The
      // display writes only what changed since the frame before.
      display_.Show(*lastFrame_);
      lastShown_ = ScreenNow();
      framed_.notify_all();
      lock.lock();
    }
    hungry_ = true;
    if (pending_) {
      lock.unlock();
      if (wakeUp_) wakeUp_();  // the user-interface thread has a newer state to give
      lock.lock();
    }
  }
}

}  // namespace norvane::platform::term
