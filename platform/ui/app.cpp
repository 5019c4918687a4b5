/*
 * Registers one application object and runs the program through it. Constructing a CWinApp stores
 * its address, which AfxGetApp, AfxGetAppName and AfxWinMain read, so the object must exist before
 * AfxWinMain is called. Run dispatches messages until GetMessage returns 0, then takes the exit
 * code from ExitInstance.
 */
#include "platform/ui/app.h"

#include <unistd.h>

#include <climits>

#include "platform/ui/icon.h"
#include "platform/win/win.h"

namespace norvane::platform {
namespace {

// Constant-initialised, so an object that registers itself during static initialisation elsewhere
// is not overwritten later.
CWinApp* theApp = nullptr;

}  // namespace

std::string ProgramBaseName() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  std::string name(path, static_cast<std::size_t>(n));
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last extension goes: "setup.tar.gz" gives "setup.tar". A name whose only dot comes
  // first, such as ".tool", stays whole.
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

CWinApp::CWinApp(const char* appName) : appName_(appName != nullptr ? appName : ProgramBaseName()) {
  // Points into appName_, so it must not be used after this object is gone.
  m_pszAppName = appName_.c_str();
  m_hInstance = GetModuleHandle(nullptr);
  theApp = this;
}

CWinApp::~CWinApp() {
  if (theApp == this) theApp = nullptr;
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

const MessageMap* CWinApp::GetThisMessageMap() {
  static constexpr MessageMap kMap{&CCmdTarget::GetThisMessageMap, {}};
  return &kMap;
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

int CWinApp::ExitInstance() {
  return 0;
}

int CWinApp::Run() {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const {
  return platform::LoadIcon(m_hInstance, MAKEINTRESOURCE(static_cast<WORD>(id)));
}

HICON CWinApp::LoadIcon(LPCSTR name) const {
  return platform::LoadIcon(m_hInstance, name);
}

CWinApp* AfxGetApp() {
  return theApp;
}

const char* AfxGetAppName() {
  if (theApp != nullptr) return theApp->m_pszAppName;
  // Static, so the pointer returned stays valid after the call.
  static const std::string name = ProgramBaseName();
  return name.c_str();
}

HINSTANCE AfxGetInstanceHandle() {
  return GetModuleHandle(nullptr);
}
HINSTANCE AfxGetResourceHandle() {
  return GetModuleHandle(nullptr);
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

void InitCommonControls() {}

}  // namespace norvane::platform
