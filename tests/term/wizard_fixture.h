// A small wizard of four pages built from dialog templates, to run the
// terminal front-end against the real window framework: a welcome page that
// asks before a cancel, a consent page (agreement text, two radio buttons),
// a progress page that holds the lock on closing and navigation until the
// test lets it go, and a closing page with Finish and a notice.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/res/resource.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/scripted_page.h"
#include "tests/support/test_resources.h"

namespace norvane::platform::term::testing {

inline constexpr int kWelcome = 0;
inline constexpr int kConsent = 1;
inline constexpr int kProgress = 2;
inline constexpr int kClosing = 3;

// Posted by a test to the progress page: the work is done, move on.
inline constexpr UINT WM_TEST_DONE = WM_USER + 0x7001;
// Posted by a test to the sheet when it gives up: the sheet ends with -1.
inline constexpr UINT WM_TEST_BAIL_OUT = WM_USER + 0x7002;

// The resource module with the four templates; installed while it lives.
class WizardResources {
 public:
  WizardResources();
  ~WizardResources();
  WizardResources(const WizardResources&) = delete;
  WizardResources& operator=(const WizardResources&) = delete;

 private:
  testsupport::TestResources resources_;
  const ResourceModule* previous_ = nullptr;
};

// A page of the test wizard: a scripted page that also paints a picture when
// asked, keeps its queue busy when asked, and takes the test's "done".
class WizardPage : public platform::testing::ScriptedPage {
 public:
  explicit WizardPage(UINT templateId);
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  std::function<void()> done;
  bool paintsPicture = false;
  // A timer that is always due, as a fast animation keeps the queue busy:
  // the sheet's loop is then never idle.
  bool busyTimer = false;

  BOOL OnSetActive() override;

 protected:
  void OnBusyTimer(UINT_PTR id);
  LRESULT OnDone(WPARAM, LPARAM);

 private:
  void Paint();
};

class WizardSheet : public CPropertySheet {
 public:
  WizardSheet();
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  // The lock of the progress pages: Cancel disabled, the Close item greyed,
  // no wizard button; lifted again with `enable`.
  void EnableNavigation(bool enable);
  // What the success page does: Cancel and the Close item off, Finish alone.
  void FinishOnly();

  WizardPage welcome{201};
  WizardPage consent{202};
  WizardPage progress{203};
  WizardPage closing{204};
  // What the wizard did, for the tests (user-interface thread).
  std::vector<std::string> log;
  // The progress page's window once it is shown, for another thread to post to.
  std::atomic<HWND> progressWindow{nullptr};

 protected:
  LRESULT OnBailOut(WPARAM, LPARAM);
};

// The agreement: 40 numbered lines, each wider than the edit box, so that the
// screen wraps every one of them.
std::string AgreementText();

}  // namespace norvane::platform::term::testing
