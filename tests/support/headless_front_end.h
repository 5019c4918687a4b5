// The headless front-end for tests: it lets a script act as the user and
// reads what the user would see.
//
// The script is a list of steps, each "when this holds, do that". The sheet's
// modal loop calls the front-end whenever its queue is empty (so posted
// messages such as PSM_SETWIZBUTTONS have been handled); the first step whose
// turn it is runs as soon as its condition holds. Actions post the input a
// user would make (a click on a button, a key), so it travels the same way
// as real input. Message boxes are answered from a queue of answers.
//
// Nothing waits forever: a step whose condition does not come true within
// the step time-out (virtual time under the VirtualClock), or a sheet that
// stays open that long after the last step, fails the script, which ends
// the sheet (DoModal returns -1) and is reported by Failures().
//
//   HeadlessFrontEnd ui;  // installed while it lives
//   ui.OnPage(0, [](auto& u) { u.PressNext(); })
//       .OnPage(1, [](auto& u) { u.AnswerMessageBoxes({IDYES}); u.PressCancel(); });
//   EXPECT_EQ(sheet.DoModal(), IDCANCEL);
//   EXPECT_THAT(ui.Failures(), IsEmpty());
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/front_end.h"
#include "platform/ui/property_sheet.h"

namespace norvane::platform {

class HeadlessFrontEnd final : public FrontEnd {
 public:
  using Condition = std::function<bool(HeadlessFrontEnd&)>;
  using Action = std::function<void(HeadlessFrontEnd&)>;

  // Installs itself as the front-end and as the key-state source.
  HeadlessFrontEnd();
  ~HeadlessFrontEnd() override;
  HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
  HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

  // ---- the script ----
  HeadlessFrontEnd& Step(std::string name, Condition until, Action action);
  // Waits until page `index` is the active page.
  HeadlessFrontEnd& OnPage(int index, Action action);
  // Answers for the next message boxes, in order.
  HeadlessFrontEnd& AnswerMessageBoxes(std::vector<int> answers);
  // Keys held (GetAsyncKeyState) from now until released.
  void HoldKeys(std::vector<int> keys);
  void ReleaseKeys();
  void SetStepTimeout(std::uint32_t ms) { stepTimeout_ = ms; }
  // Called whenever a window has painted, also inside a handler that pumps
  // the queue itself (a long procedure reporting its progress), where no
  // step can run. Watchers read; they do not act.
  using Watcher = std::function<void(HeadlessFrontEnd&, HWND painted)>;
  void Watch(Watcher watcher) { watchers_.push_back(std::move(watcher)); }

  // ---- what the user does ----
  void PressNext() { ClickSheetButton(ID_WIZNEXT); }
  void PressBack() { ClickSheetButton(ID_WIZBACK); }
  void PressFinish() { ClickSheetButton(ID_WIZFINISH); }
  void PressCancel() { ClickSheetButton(IDCANCEL); }
  // A click on control `id` of the active page, at (x, y) in its pixels.
  void Click(int id, int x = 0, int y = 0);
  void PressKey(int virtualKey, UINT modifiers = 0);
  void ChooseSystemMenu(UINT command);
  // WM_CLOSE, as another program or the window manager would send it.
  void PostClose();

  // ---- what the user sees ----
  HWND Sheet() const { return sheet_; }
  CPropertySheet* SheetObject() const;
  int ActivePage() const;
  // A control of the active page; a sheet button (IDCANCEL, ID_WIZNEXT, ...).
  HWND Control(int id) const;
  HWND SheetButton(int id) const;
  bool IsEnabled(HWND hwnd) const { return IsWindowEnabled(hwnd) != FALSE; }
  bool IsVisible(HWND hwnd) const { return IsWindowVisible(hwnd) != FALSE; }
  bool ButtonEnabled(int id) const;  // a sheet button, visible and enabled
  bool ButtonVisible(int id) const;
  std::string Text(HWND hwnd) const;
  std::string Text(int id) const { return Text(Control(id)); }
  int Check(int id) const;
  int Progress(int id) const;
  // EM_GETSEL's start and end.
  std::pair<int, int> Selection(int id) const;
  int FirstVisibleLine(int id) const;
  // The state bits of the system menu's Close item; (UINT)-1 without one.
  UINT CloseItemState() const;
  const Surface* PageSurface() const;
  const Surface* ControlSurface(int id) const;
  HWND Focus() const { return GetFocus(); }

  // ---- the record ----
  const std::vector<MessageBoxRequest>& MessageBoxes() const { return boxes_; }
  // Each page index as it became active.
  const std::vector<int>& PagesSeen() const { return pagesSeen_; }
  int PaintCount(HWND hwnd) const;
  // Unanswered message boxes, steps that timed out or never ran.
  std::vector<std::string> Failures() const;

  // ---- FrontEnd ----
  void SheetOpened(HWND sheet) override;
  void SheetClosed(HWND sheet) override;
  void PageChanged(HWND sheet, int index) override;
  void WindowPainted(HWND hwnd) override;
  int AskMessageBox(const MessageBoxRequest& box) override;
  bool OnIdle(HWND sheet) override;
  std::uint64_t IdleDeadline() override;

 private:
  struct Entry {
    std::string name;
    Condition until;
    Action action;
  };
  void ClickSheetButton(int id);
  void Fail(std::string why);

  std::deque<Entry> steps_;
  std::deque<int> answers_;
  std::set<int> held_;
  std::uint32_t stepTimeout_ = 30 * 60 * 1000;
  std::uint64_t waitingSince_ = 0;
  HWND sheet_ = nullptr;
  FrontEnd* previous_ = nullptr;
  std::vector<MessageBoxRequest> boxes_;
  std::vector<int> pagesSeen_;
  std::map<HWND, int> paints_;
  std::vector<std::string> failures_;
  std::vector<Watcher> watchers_;
};

// A step's condition that holds at once: the step acts on its first turn.
inline bool Always(HeadlessFrontEnd&) {
  return true;
}

}  // namespace norvane::platform
