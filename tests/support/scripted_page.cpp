/*
 * Passes window messages, control notifications and page callbacks to functions that a test
 * assigns, and keeps a log of page events in the order they arrive. Messages reach their handlers
 * through the message maps, while the dialog and wizard callbacks arrive as virtual overrides.
 * Depending on the handler, an assigned function either replaces the base's handling or runs
 * beside it; an empty one leaves the base's behaviour alone.
 */
#include "tests/support/scripted_page.h"

namespace norvane::platform::testing {

const MessageMap* ScriptedPage::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&ScriptedPage::OnCreate>(WM_CREATE),
      OnMessage<&ScriptedPage::OnTimer>(WM_TIMER),
      OnMessage<&ScriptedPage::OnPaint>(WM_PAINT),
      OnCommand<&ScriptedPage::OnClicked1005>(BN_CLICKED, 1005),
      OnCommand<&ScriptedPage::OnClicked1006>(BN_CLICKED, 1006),
      OnCommand<&ScriptedPage::OnClicked1008>(BN_CLICKED, 1008),
      OnCommand<&ScriptedPage::OnSetFocus1007>(EN_SETFOCUS, 1007),
  };
  static constexpr MessageMap kMap{&CPropertyPage::GetThisMessageMap, kEntries};
  return &kMap;
}

void ScriptedPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  if (exchange) exchange(dx);
}

// The base runs even when the test has a function, which then decides only the result. In the
// activation and wizard callbacks below, the function replaces the base call altogether.
BOOL ScriptedPage::OnInitDialog() {
  log.push_back("init");
  const BOOL base = CPropertyPage::OnInitDialog();
  return initDialog ? initDialog() : base;
}

BOOL ScriptedPage::OnSetActive() {
  log.push_back("set-active");
  return setActive ? setActive() : CPropertyPage::OnSetActive();
}

BOOL ScriptedPage::OnKillActive() {
  log.push_back("kill-active");
  return killActive ? killActive() : CPropertyPage::OnKillActive();
}

BOOL ScriptedPage::OnQueryCancel() {
  log.push_back("query-cancel");
  return queryCancel ? queryCancel() : CPropertyPage::OnQueryCancel();
}

LRESULT ScriptedPage::OnWizardNext() {
  log.push_back("next");
  return wizardNext ? wizardNext() : CPropertyPage::OnWizardNext();
}

LRESULT ScriptedPage::OnWizardBack() {
  log.push_back("back");
  return wizardBack ? wizardBack() : CPropertyPage::OnWizardBack();
}

BOOL ScriptedPage::OnWizardFinish() {
  log.push_back("finish");
  return wizardFinish ? wizardFinish() : CPropertyPage::OnWizardFinish();
}

// A base failure (-1) is returned at once, so the log can hold "create" although the test's
// function never ran.
int ScriptedPage::OnCreate(LPCREATESTRUCT createStruct) {
  log.push_back("create");
  if (CPropertyPage::OnCreate(createStruct) == -1) return -1;
  return create ? create() : 0;
}

void ScriptedPage::OnTimer(UINT_PTR id) {
  log.push_back("timer " + std::to_string(id));
  if (timer) timer(id);
  CPropertyPage::OnTimer(id);
}

// Painting leaves no log entry, and an assigned function has to do all of it because the base is
// skipped.
void ScriptedPage::OnPaint() {
  if (paint) {
    paint();
  } else {
    CPropertyPage::OnPaint();
  }
}

// A code other than BN_CLICKED is logged as focus: EN_SETFOCUS from 1007 gives "focus 1007".
void ScriptedPage::Command(int id, UINT code) {
  log.push_back((code == BN_CLICKED ? "clicked " : "focus ") + std::to_string(id));
  if (command) command(id, code);
}

const MessageMap* ScriptedSheet::GetThisMessageMap() {
  static constexpr MessageMapEntry kEntries[] = {
      OnMessage<&ScriptedSheet::OnClose>(WM_CLOSE),
  };
  static constexpr MessageMap kMap{&CPropertySheet::GetThisMessageMap, kEntries};
  return &kMap;
}

// The test's function runs after the base's set-up and cannot change the result.
BOOL ScriptedSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  if (initDialog) initDialog();
  return result;
}

void ScriptedSheet::OnClose() {
  ++closes;
  CPropertySheet::OnClose();
}

}  // namespace norvane::platform::testing
