// The application object: runs the wizard sheet modally and ends the program
// as soon as the sheet closes; there is no main window and no message loop of
// its own beyond the sheet's.
#pragma once

#include "platform/ui/app.h"

namespace norvane::app {

// The program's exit status, so that scripts and support can tell how a run
// ended.
inline constexpr int EXIT_AFTER_SUCCESS = 0;     // the success page: the handset was rewritten
inline constexpr int EXIT_AFTER_FAILURE = 1;     // the failure page
inline constexpr int EXIT_CANCELLED = 2;         // the user cancelled before the end
inline constexpr int EXIT_NOT_STARTED = 3;       // the wizard could not be shown
inline constexpr int EXIT_NO_UPDATE_NEEDED = 4;  // the no-update page: nothing was written

class CNorvaneApp : public platform::CWinApp {
 public:
  CNorvaneApp();
  ~CNorvaneApp() override;

  DECLARE_DYNAMIC(CNorvaneApp);
  const platform::MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const platform::MessageMap* GetThisMessageMap();

  // Runs the whole wizard; false, so that the program ends without a message
  // loop.
  platform::BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  int exitStatus = EXIT_NOT_STARTED;
};

}  // namespace norvane::app
