/*
 * Works on the user-interface thread's side of the mailbox: it turns the sheet's window tree into
 * frames for GTK, and message boxes into requests whose answers it waits for. Painting, page
 * changes, idle time and blocking pauses can lead to Publish, mostly held back until GTK is ready
 * for a frame. Stop requests go the other way: Request asks the policy, Act sets a flag and wakes
 * the thread, and CloseIfAsked carries it out once neither the lock nor an open box stands in the
 * way.
 */
#include "platform/gtk/window_front_end.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/shell/box_loop.h"
#include "platform/shell/shift_jis.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

namespace norvane::platform::gtk {
namespace {

// A pause shorter than this (the one after each write to a port) is over
// before the eye could tell; the next frame GTK asks for shows its state.
constexpr std::uint32_t kPauseSeenMs = 50;

}  // namespace

WindowFrontEnd::WindowFrontEnd(FrameMailbox& mailbox, shell::SleepInhibitor* inhibitor)
    : mailbox_(mailbox), lock_(inhibitor) {}

WindowFrontEnd::~WindowFrontEnd() {
  if (sheet_ != nullptr) SetBeforeBlocking(nullptr);
  lock_.Check(nullptr);
}

void WindowFrontEnd::Poke() {
  if (HWND sheet = pokeSheet_.load()) {
    InvalidateWindow(sheet);  // wakes the idle wait too
  } else {
    TheClock().Notify();
  }
}

// The result tells whether the policy was unlocked when asked, read under the same mutex as the
// decision, so that CheckLock cannot change it between the two.
bool WindowFrontEnd::Request(shell::StopRequest request) {
  shell::StopRequest act;
  bool locked;
  {
    std::lock_guard lock(policyMutex_);
    locked = policy_.Locked();
    act = policy_.OnRequest(request);
  }
  if (act != shell::StopRequest::kNone) Act(act);
  return !locked;
}

// The flag is set before the wake-up; the other way round the thread could wake, find nothing to
// do and sleep again.
void WindowFrontEnd::Act(shell::StopRequest request) {
  if (request == shell::StopRequest::kInterrupt) {
    cancelRequested_ = true;  // as the Cancel button: the page may ask first
  } else {
    closeRequested_ = true;  // the program is to end: no question
  }
  Poke();
}

bool WindowFrontEnd::CloseIfAsked(HWND sheet) {
  // Both flags stay set here, so a request that came too early is left for a later call.
  if (lock_.Locked() || boxes_ > 0) return false;
  if (cancelRequested_.exchange(false)) {
    if (HWND cancel = GetDlgItem(sheet, IDCANCEL)) PostClick(cancel);
  }
  if (!closeRequested_) return false;
  auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
  if (s == nullptr) return false;
  closeRequested_ = false;
  s->EndDialog(IDCANCEL);
  return true;
}

void WindowFrontEnd::CheckLock() {
  if (!lock_.Check(sheet_)) return;
  shell::StopRequest act;
  {
    std::lock_guard lock(policyMutex_);
    act = policy_.SetLocked(lock_.Locked());
  }
  if (act != shell::StopRequest::kNone) Act(act);
}

void WindowFrontEnd::Refresh() {
  if (sheet_ == nullptr) return;
  CheckLock();
  if (!mailbox_.ReadyForFrame()) return;
  Publish();
}

void WindowFrontEnd::Publish() {
  // Taken before the tree is read: a paint during the read then leaves the numbers different, and
  // PresentBeforeBlocking publishes again.
  publishedGeneration_ = PaintGeneration();
  WindowFrame frame;
  frame.snapshot = std::make_shared<const shell::SheetSnapshot>(reader_.Read(sheet_));
  frame.locked = lock_.Locked();
  frame.workStart = lock_.WorkStart();
  frame.refusedNote = lock_.Note();
  mailbox_.Publish(std::move(frame));
}

void WindowFrontEnd::PresentBeforeBlocking(std::uint32_t pauseMs) {
  if (sheet_ == nullptr || PaintGeneration() == publishedGeneration_) return;
  // While GTK is busy, a 10 ms pause only marks a frame as waiting, but a 200 ms pause publishes
  // at once, replacing any frame not yet taken.
  if (pauseMs < kPauseSeenMs && !mailbox_.ReadyForFrame()) return;
  CheckLock();
  Publish();
}

void WindowFrontEnd::SheetOpened(HWND sheet) {
  sheet_ = sheet;
  pokeSheet_ = sheet;
  SetBeforeBlocking([this](std::uint32_t pauseMs) { PresentBeforeBlocking(pauseMs); });
  CheckLock();
  Publish();
}

void WindowFrontEnd::SheetClosed(HWND sheet) {
  if (sheet != sheet_) return;
  SetBeforeBlocking(nullptr);
  sheet_ = nullptr;
  pokeSheet_ = nullptr;
  CheckLock();
}

void WindowFrontEnd::PageChanged(HWND sheet, int) {
  if (sheet == sheet_) Refresh();
}

void WindowFrontEnd::WindowPainted(HWND) {
  Refresh();
  if (sheet_ != nullptr) CloseIfAsked(sheet_);
}

bool WindowFrontEnd::OnIdle(HWND sheet) {
  if (sheet != sheet_) return false;
  if (mailbox_.HasPending()) {
    Refresh();
  } else {
    CheckLock();
  }
  return CloseIfAsked(sheet);
}

int WindowFrontEnd::AskMessageBox(const MessageBoxRequest& box) {
  BoxRequest request;
  request.serial = ++boxSerial_;
  request.caption = shell::ShiftJisToUtf8(box.caption);
  request.text = shell::ShiftJisToUtf8(box.text);
  request.icon = box.Icon();
  request.ids = box.Buttons();
  for (std::size_t i = 0; i < request.ids.size(); ++i) {
    if (request.ids[i] == box.DefaultButton()) request.focused = static_cast<int>(i);
    if (request.ids[i] == IDCANCEL) request.cancelIndex = static_cast<int>(i);
  }
  // Escape closes a box that has only OK, as it does on Windows; a Yes/No
  // question must be answered.
  if (request.ids.size() == 1 && request.ids[0] == IDOK) request.cancelIndex = 0;
  const int count = static_cast<int>(request.ids.size());
  // The fallback is the index of the cancel choice or else of the last button: 2 for Yes, No,
  // Cancel and 1 for Yes, No.
  const int fallback = request.cancelIndex >= 0 ? request.cancelIndex : count - 1;
  const std::vector<int> ids = request.ids;
  mailbox_.OpenBox(std::move(request));
  // Keeps CloseIfAsked from ending the sheet under the open box.
  ++boxes_;
  Refresh();

  // The box's own loop: the thread's messages go on while the user decides.
  shell::BoxLoop loop;
  loop.refresh = [this] {
    if (mailbox_.HasPending()) Refresh();
  };
  loop.takeAnswer = [this] { return mailbox_.TakeAnswer(); };
  // The flag is only read here; it stays set so that CloseIfAsked can end the sheet after the box.
  loop.ending = [this] { return closeRequested_.load(); };
  loop.wait = [] { WaitForWork(kForever); };
  const int chosen = shell::RunBoxLoop(loop, fallback);
  mailbox_.CloseBox();
  --boxes_;
  Refresh();
  return ids[static_cast<std::size_t>(std::clamp(chosen, 0, count - 1))];
}

}  // namespace norvane::platform::gtk
