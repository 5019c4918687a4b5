#include "platform/term/terminal_front_end.h"

#include <algorithm>

#include "platform/shell/box_loop.h"
#include "platform/term/shell_names.h"
#include "platform/ui/property_sheet.h"

namespace norvane::platform::term {
namespace {

struct BoxButton {
  int id;
  const char* label;
  int shortcut;
};

// The buttons of a message box as the system labels them.
constexpr BoxButton kBoxButtons[] = {
    {IDOK, "OK", 0},
    {IDCANCEL, "キャンセル", 0},
    {IDABORT, "中止(A)", 'A'},
    {IDRETRY, "再試行(R)", 'R'},
    {IDIGNORE, "無視(I)", 'I'},
    {IDYES, "はい(Y)", 'Y'},
    {IDNO, "いいえ(N)", 'N'},
};

// A pause shorter than this (the one after each write to a port) is over
// before the eye could tell; the next frame the drawing thread asks for
// shows its state.
constexpr std::uint32_t kPauseSeenMs = 50;

// The icon of a message box as a marker that any terminal can draw.
std::string IconMarker(UINT icon) {
  switch (icon) {
    case MB_ICONQUESTION:
      return "(?)";
    case MB_ICONEXCLAMATION:
      return "(!)";
    case MB_ICONINFORMATION:
      return "(i)";
    case MB_ICONHAND:
      return "(×)";
    default:
      return "";
  }
}

const BoxButton& ButtonOf(int id) {
  for (const BoxButton& b : kBoxButtons) {
    if (b.id == id) return b;
  }
  return kBoxButtons[0];
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(Display& display, TerminalControl& terminal,
                                   SleepInhibitor* inhibitor)
    : terminal_(terminal),
      lock_(inhibitor),
      presenter_(
          display, [this] { RequestClose(); }, [this] { Poke(); }) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  if (sheet_ != nullptr) SetBeforeBlocking(nullptr);
  presenter_.Stop();
  lock_.Check(nullptr);
}

void TerminalFrontEnd::RequestClose() {
  closeRequested_ = true;
  Poke();
}

void TerminalFrontEnd::Poke() {
  if (HWND sheet = pokeSheet_.load()) {
    InvalidateWindow(sheet);  // wakes the idle wait too
  } else {
    TheClock().Notify();
  }
}

bool TerminalFrontEnd::IsActivePage(HWND hwnd) const {
  auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(sheet_));
  const CPropertyPage* page = s != nullptr ? s->GetActivePage() : nullptr;
  return page != nullptr && page->m_hWnd == hwnd;
}

bool TerminalFrontEnd::CloseIfAsked(HWND sheet) {
  if (!closeRequested_ || lock_.Locked() || boxes_ > 0) return false;
  auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
  if (s == nullptr) return false;
  closeRequested_ = false;
  s->EndDialog(IDCANCEL);
  return true;
}

void TerminalFrontEnd::CheckLock() {
  if (!lock_.Check(sheet_)) return;
  presenter_.SetWorkStart(lock_.WorkStart());
  // What a refused key or interrupt is told, on the page that refused it.
  if (lock_.Locked()) refusedNote_ = lock_.Note();
  terminal_.SetLocked(lock_.Locked());
}

void TerminalFrontEnd::Refresh() {
  if (sheet_ == nullptr) return;
  CheckLock();
  // The sheet's first page is still being painted: its first frame waits
  // for it, so that the page appears whole, without a frame interval between
  // its texts and its picture.
  if (!settled_) return;
  if (!presenter_.ReadyForFrame()) return;
  Publish();
}

void TerminalFrontEnd::Publish() {
  publishedGeneration_ = PaintGeneration();
  presenter_.Publish(std::make_shared<const SheetSnapshot>(reader_.Read(sheet_)));
}

void TerminalFrontEnd::PresentBeforeBlocking(std::uint32_t pauseMs) {
  if (sheet_ == nullptr || PaintGeneration() == publishedGeneration_) return;
  // Frames go at the drawing thread's pace. A wait that the drawing thread's
  // poke ends, and a pause too short to be seen, give their frame when it
  // asks for one; a longer pause gives it now, since nothing ends it early.
  if (pauseMs < kPauseSeenMs && !presenter_.ReadyForFrame()) return;
  settled_ = true;
  CheckLock();
  Publish();
}

void TerminalFrontEnd::SheetOpened(HWND sheet) {
  sheet_ = sheet;
  pokeSheet_ = sheet;
  settled_ = false;
  // The sheet has read the keys held at start (its window initialisation):
  // from now on what is typed is input.
  terminal_.EndStartup();
  SetBeforeBlocking([this](std::uint32_t pauseMs) { PresentBeforeBlocking(pauseMs); });
  Refresh();
}

void TerminalFrontEnd::SheetClosed(HWND sheet) {
  if (sheet != sheet_) return;
  SetBeforeBlocking(nullptr);
  sheet_ = nullptr;
  pokeSheet_ = nullptr;
  presenter_.SetWorkStart(std::nullopt);
  if (lock_.Check(nullptr)) terminal_.SetLocked(false);
}

void TerminalFrontEnd::PageChanged(HWND sheet, int) {
  if (sheet == sheet_) Refresh();
}

void TerminalFrontEnd::WindowPainted(HWND hwnd) {
  // A paint is taken before any timer: the first page's own paint (its
  // picture) comes even when a timer keeps the queue from ever being idle.
  if (!settled_ && IsActivePage(hwnd)) settled_ = true;
  Refresh();
  if (sheet_ != nullptr) CloseIfAsked(sheet_);
}

bool TerminalFrontEnd::OnIdle(HWND sheet) {
  if (sheet != sheet_) return false;
  if (!settled_) {
    settled_ = true;  // everything queued at the start has been painted
    Refresh();
  } else if (presenter_.HasPending()) {
    Refresh();
  } else {
    CheckLock();
  }
  return CloseIfAsked(sheet);
}

int TerminalFrontEnd::AskMessageBox(const MessageBoxRequest& box) {
  const std::vector<int> ids = box.Buttons();
  MessageBoxView view;
  view.caption = ShiftJisToUtf8(box.caption);
  view.text = ShiftJisToUtf8(box.text);
  view.icon = IconMarker(box.Icon());
  MessageBoxInput input;
  input.buttons = static_cast<int>(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const BoxButton& b = ButtonOf(ids[i]);
    view.buttons.emplace_back(b.label);
    input.shortcuts.push_back(b.shortcut);
    if (ids[i] == box.DefaultButton()) input.focused = static_cast<int>(i);
    if (ids[i] == IDCANCEL) input.cancelIndex = static_cast<int>(i);
  }
  // Escape closes a box that has only OK, as it does on Windows; a Yes/No
  // question must be answered.
  if (ids.size() == 1 && ids[0] == IDOK) input.cancelIndex = 0;
  // When the program ends with the box open, it gets the answer that changes
  // least: Cancel, else the last button (No).
  const int fallback = input.cancelIndex >= 0 ? input.cancelIndex : input.buttons - 1;
  presenter_.OpenBox(std::move(view), std::move(input));
  ++boxes_;
  settled_ = true;
  Refresh();

  // The box's own loop: the thread's messages go on while the user decides.
  shell::BoxLoop loop;
  loop.refresh = [this] {
    if (presenter_.HasPending()) Refresh();
  };
  loop.takeAnswer = [this] { return presenter_.TakeAnswer(); };
  loop.ending = [this] { return closeRequested_.load(); };
  loop.wait = [] { WaitForWork(kForever); };
  const int chosen = shell::RunBoxLoop(loop, fallback);
  presenter_.CloseBox();
  --boxes_;
  Refresh();
  return ids[static_cast<std::size_t>(std::clamp(chosen, 0, static_cast<int>(ids.size()) - 1))];
}

void TerminalFrontEnd::OnInput(const InputEvent& event) {
  presenter_.Route(event);
}

void TerminalFrontEnd::OnStop(StopRequest request) {
  // Over a message box an interrupt is its Escape; the program's end also
  // answers it (the box's loop sees the close request).
  if (request == StopRequest::kInterrupt && presenter_.BoxOpen()) {
    presenter_.AnswerWithEscape();
    return;
  }
  presenter_.RouteStopRequest(request);
}

void TerminalFrontEnd::OnRefused(StopRequest) {
  const char* note = refusedNote_.load();
  presenter_.ShowNote(note != nullptr ? note : shell::RefusedNote());
}

void TerminalFrontEnd::OnResize() {
  presenter_.RequestResize();
}

}  // namespace norvane::platform::term
