// The router's actions, carried out by posting what Windows would post into
// the user-interface thread: a key to the sheet, a click on a control or a
// wizard button. Any thread: posting is safe from anywhere, and a window that
// has gone meanwhile drops the message, as a page that has gone drops input
// made on it (the snapshot's input epoch).
#pragma once

#include <functional>

#include "platform/term/input_router.h"
#include "platform/term/shell_names.h"

namespace norvane::platform::term {

class PostingActions final : public UiActions {
 public:
  // `snapshot` is what the user saw when acting; it must outlive this object.
  // `scroll` and `closeNow` are the front-end's own parts of the work.
  PostingActions(const SheetSnapshot& snapshot, std::function<void(int, int)> scroll,
                 std::function<void()> closeNow);

  void Key(int virtualKey, bool shift, bool ctrl, bool alt) override;
  void ClickControl(int id) override;
  void ClickButton(WizardButton button) override;
  void ScrollText(int id, int pages) override;
  void Cancel() override;
  void CloseNow() override;

 private:
  const SheetSnapshot& snapshot_;
  std::function<void(int, int)> scroll_;
  std::function<void()> closeNow_;
};

}  // namespace norvane::platform::term
