// The application object. Exactly one CWinApp-derived object exists at a time
// (the program constructs it during static initialisation); AfxWinMain runs
// it: InitInstance, then the message loop when InitInstance returns TRUE, or
// straight to ExitInstance when it returns FALSE (a program whose whole work
// is one modal dialog).
#pragma once

#include <string>

#include "platform/res/resource.h"
#include "platform/ui/message_map.h"
#include "platform/ui/ui_types.h"

namespace norvane::platform {

class CWnd;

class CWinApp : public CCmdTarget {
 public:
  // `appName` nullptr: the base name of the program file without its
  // extension.
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  DECLARE_DYNAMIC(CWinApp);
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
  static const MessageMap* GetThisMessageMap();

  // The base initialisation: TRUE.
  virtual BOOL InitInstance();
  // The exit code of the program; 0 by default.
  virtual int ExitInstance();
  // The thread's message loop until WM_QUIT, then ExitInstance.
  virtual int Run();

  HICON LoadIcon(UINT id) const;
  HICON LoadIcon(LPCSTR name) const;

  const char* m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;

 private:
  std::string appName_;
};

CWinApp* AfxGetApp();
// The application's name; the program file's base name without an
// application object.
const char* AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// Runs the application object; -1 without one.
int AfxWinMain();

// The common controls need no preparation here; kept for the program's
// start-up, which calls it as on Windows.
void InitCommonControls();

// The base name of the running program's file without its extension.
std::string ProgramBaseName();

}  // namespace norvane::platform
