/*
 * Drives a property sheet through a queue of scripted steps and reads its state back from the live
 * windows. The sheet's callbacks keep the current handle and the records of pages, paints and
 * message boxes. OnIdle runs at most one step a call, from the front of the queue, and ends the
 * sheet when a wait lasts too long. Queries look the page or control up afresh each time, because
 * the active page changes under the script.
 */
#include "tests/support/headless_front_end.h"

#include "platform/clock/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"

namespace norvane::platform {

// Installing hands back the front-end that was there before, which the destructor restores, so
// nested instances must end in reverse order.
HeadlessFrontEnd::HeadlessFrontEnd() : previous_(InstallFrontEnd(this)) {
  SetKeyStateSource([this](int key) { return held_.count(key) != 0; });
  waitingSince_ = TheClock().Now();
}

// The key-state source captures this object, so it has to be removed before the object goes.
HeadlessFrontEnd::~HeadlessFrontEnd() {
  SetKeyStateSource(nullptr);
  InstallFrontEnd(previous_);
}

// Only the front step is ever tested: a later one whose condition already holds still waits its
// turn.
HeadlessFrontEnd& HeadlessFrontEnd::Step(std::string name, Condition until, Action action) {
  steps_.push_back(Entry{std::move(name), std::move(until), std::move(action)});
  return *this;
}

// The index is captured by value because the condition runs long after this call has returned. It
// is polled when the sheet is idle, so a page that comes and goes between two idle calls is
// missed.
HeadlessFrontEnd& HeadlessFrontEnd::OnPage(int index, Action action) {
  return Step(
      "page " + std::to_string(index),
      [index](HeadlessFrontEnd& ui) { return ui.ActivePage() == index; }, std::move(action));
}

// New answers go behind those still unused, which are given first.
HeadlessFrontEnd& HeadlessFrontEnd::AnswerMessageBoxes(std::vector<int> answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
  return *this;
}

void HeadlessFrontEnd::HoldKeys(std::vector<int> keys) {
  held_.insert(keys.begin(), keys.end());
}
void HeadlessFrontEnd::ReleaseKeys() {
  held_.clear();
}

// Without such a button nothing is posted and no failure is recorded here.
void HeadlessFrontEnd::ClickSheetButton(int id) {
  if (HWND button = SheetButton(id)) PostClick(button);
}

void HeadlessFrontEnd::Click(int id, int x, int y) {
  if (HWND control = Control(id)) PostClick(control, x, y);
}

void HeadlessFrontEnd::PressKey(int virtualKey, UINT modifiers) {
  PostKeyPress(virtualKey, modifiers);
}

void HeadlessFrontEnd::ChooseSystemMenu(UINT command) {
  PostSystemCommand(command);
}

void HeadlessFrontEnd::PostClose() {
  if (sheet_ != nullptr) PostMessage(sheet_, WM_CLOSE, 0, 0);
}

// The cast gives null for a window that is not a property sheet, so callers test the result.
CPropertySheet* HeadlessFrontEnd::SheetObject() const {
  return dynamic_cast<CPropertySheet*>(CWnd::FromHandle(sheet_));
}

// The -1 equals no page index, so a step waiting for a page keeps waiting while there is no sheet.
int HeadlessFrontEnd::ActivePage() const {
  CPropertySheet* sheet = SheetObject();
  return sheet != nullptr ? sheet->GetActiveIndex() : -1;
}

HWND HeadlessFrontEnd::Control(int id) const {
  CPropertySheet* sheet = SheetObject();
  CPropertyPage* page = sheet != nullptr ? sheet->GetActivePage() : nullptr;
  return page != nullptr && page->m_hWnd != nullptr ? GetDlgItem(page->m_hWnd, id) : nullptr;
}

HWND HeadlessFrontEnd::SheetButton(int id) const {
  return sheet_ != nullptr ? GetDlgItem(sheet_, id) : nullptr;
}

bool HeadlessFrontEnd::ButtonEnabled(int id) const {
  HWND button = SheetButton(id);
  return button != nullptr && IsWindowInteractive(button);
}

bool HeadlessFrontEnd::ButtonVisible(int id) const {
  HWND button = SheetButton(id);
  return button != nullptr && IsWindowVisible(button);
}

std::string HeadlessFrontEnd::Text(HWND hwnd) const {
  std::string text;
  if (CWnd* window = CWnd::FromHandle(hwnd)) window->GetWindowText(text);
  return text;
}

int HeadlessFrontEnd::Check(int id) const {
  return static_cast<int>(SendMessage(Control(id), BM_GETCHECK, 0, 0));
}

int HeadlessFrontEnd::Progress(int id) const {
  return static_cast<int>(SendMessage(Control(id), PBM_GETPOS, 0, 0));
}

std::pair<int, int> HeadlessFrontEnd::Selection(int id) const {
  DWORD start = 0;
  DWORD end = 0;
  // Both ends come back through the pointers because the message's return value has only 16 bits
  // for each.
  SendMessage(Control(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
              reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

int HeadlessFrontEnd::FirstVisibleLine(int id) const {
  return static_cast<int>(SendMessage(Control(id), EM_GETFIRSTVISIBLELINE, 0, 0));
}

// GetMenuState itself returns -1 for a missing item, so no sheet, no menu and no Close item all
// read alike. FALSE fetches the menu without resetting it.
UINT HeadlessFrontEnd::CloseItemState() const {
  HMENU menu = sheet_ != nullptr ? GetSystemMenu(sheet_, FALSE) : nullptr;
  return menu != nullptr ? GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) : static_cast<UINT>(-1);
}

const Surface* HeadlessFrontEnd::PageSurface() const {
  CPropertySheet* sheet = SheetObject();
  CPropertyPage* page = sheet != nullptr ? sheet->GetActivePage() : nullptr;
  return page != nullptr ? GetWindowSurface(page->m_hWnd) : nullptr;
}

const Surface* HeadlessFrontEnd::ControlSurface(int id) const {
  return GetWindowSurface(Control(id));
}

int HeadlessFrontEnd::PaintCount(HWND hwnd) const {
  auto it = paints_.find(hwnd);
  return it != paints_.end() ? it->second : 0;
}

// Steps still queued count as failures, so this is meant to be read after the sheet has ended.
std::vector<std::string> HeadlessFrontEnd::Failures() const {
  std::vector<std::string> all = failures_;
  for (const Entry& step : steps_) all.push_back("step never ran: " + step.name);
  return all;
}

void HeadlessFrontEnd::Fail(std::string why) {
  failures_.push_back(std::move(why));
}

// Restarting the wait keeps time spent before the sheet opened out of the first step's time-out.
// The page is recorded only if it differs from the last one seen.
void HeadlessFrontEnd::SheetOpened(HWND sheet) {
  sheet_ = sheet;
  waitingSince_ = TheClock().Now();
  if (pagesSeen_.empty() || pagesSeen_.back() != ActivePage()) pagesSeen_.push_back(ActivePage());
}

void HeadlessFrontEnd::SheetClosed(HWND sheet) {
  if (sheet_ == sheet) sheet_ = nullptr;
}

void HeadlessFrontEnd::PageChanged(HWND sheet, int index) {
  if (sheet_ != nullptr && sheet != sheet_) return;
  // The first page is shown before the sheet's loop starts: SheetOpened
  // records it.
  if (sheet_ != nullptr) pagesSeen_.push_back(index);
}

// Watchers run inside this loop over their list, so one must not call Watch, which could move the
// list's storage.
void HeadlessFrontEnd::WindowPainted(HWND hwnd) {
  ++paints_[hwnd];
  for (const Watcher& watcher : watchers_) watcher(*this, hwnd);
}

// The box is recorded before an answer is sought, so an unanswered one is listed too; it gets its
// default button and the script goes on.
int HeadlessFrontEnd::AskMessageBox(const MessageBoxRequest& box) {
  boxes_.push_back(box);
  if (answers_.empty()) {
    Fail("unanswered message box: " + box.text);
    return box.DefaultButton();
  }
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

bool HeadlessFrontEnd::OnIdle(HWND sheet) {
  // Taking the handle on each call makes an outer sheet current again once a nested one has closed
  // and cleared it.
  sheet_ = sheet;
  const std::uint64_t now = TheClock().Now();
  if (!steps_.empty() && steps_.front().until(*this)) {
    // The step leaves the queue before its action runs, since an action may add steps or open a
    // modal loop that calls back in here and would otherwise run the same step again.
    Entry step = std::move(steps_.front());
    steps_.pop_front();
    step.action(*this);
    // This time was read before the action, so whatever the action itself takes counts against the
    // next step's wait.
    waitingSince_ = now;
    return true;
  }
  // With the default time-out of 1800000 ms, a wait begun at 1000 still returns false at 1800999
  // and fails at 1801000.
  if (now < IdleDeadline()) return false;
  if (steps_.empty()) {
    Fail("the sheet stayed open after the last step");
  } else {
    Fail("step not reached in time: " + steps_.front().name);
    // Clearing the queue keeps Failures from listing the timed-out step again, and those behind
    // it, as never run.
    steps_.clear();
  }
  if (CPropertySheet* s = SheetObject()) s->EndDialog(-1);
  return true;
}

std::uint64_t HeadlessFrontEnd::IdleDeadline() {
  return waitingSince_ + stepTimeout_;
}

}  // namespace norvane::platform
