// A page and a sheet whose behaviour each test scripts: every handler calls
// the test's function when it has one, else the base's, and the page logs each
// call. The tests of the window framework and of the front-ends build their
// wizards of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/property_sheet.h"

namespace norvane::platform::testing {

// A page whose notifications and handlers the test sets; each call is logged.
class ScriptedPage : public CPropertyPage {
 public:
  explicit ScriptedPage(UINT templateId) : CPropertyPage(templateId) {}

  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  std::function<void(CDataExchange*)> exchange;
  std::function<BOOL()> initDialog;
  std::function<BOOL()> setActive;
  std::function<BOOL()> killActive;
  std::function<BOOL()> queryCancel;
  std::function<LRESULT()> wizardNext;
  std::function<LRESULT()> wizardBack;
  std::function<BOOL()> wizardFinish;
  std::function<int()> create;
  std::function<void(UINT_PTR)> timer;
  std::function<void()> paint;
  std::function<void(int id, UINT code)> command;
  std::vector<std::string> log;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnQueryCancel() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

 protected:
  int OnCreate(LPCREATESTRUCT createStruct);
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnClicked1005() { Command(1005, BN_CLICKED); }
  void OnClicked1006() { Command(1006, BN_CLICKED); }
  void OnClicked1008() { Command(1008, BN_CLICKED); }
  void OnSetFocus1007() { Command(1007, EN_SETFOCUS); }

 private:
  void Command(int id, UINT code);
};

// A sheet in wizard mode whose WM_CLOSE handler calls the base's close
// handling, as the program's sheet does.
class ScriptedSheet : public CPropertySheet {
 public:
  explicit ScriptedSheet(const char* caption = "Sheet") : CPropertySheet(caption) {
    SetWizardMode();
  }
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  std::function<void()> initDialog;
  int closes = 0;

  BOOL OnInitDialog() override;

 protected:
  void OnClose();
};

}  // namespace norvane::platform::testing
