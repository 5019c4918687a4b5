// Message boxes. The front-end shows the box and returns the user's choice
// (the terminal front-end draws it and asks; the headless front-end answers
// from its script); the owner's window is disabled meanwhile, as for a modal
// box on Windows. Without a front-end MessageBox returns 0 and sets
// ERROR_NOT_SUPPORTED.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace norvane::platform {

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = MB_OK;

  // The box's buttons, in order (IDOK, IDYES, ...).
  std::vector<int> Buttons() const;
  // The button that Enter chooses.
  int DefaultButton() const;
  UINT Icon() const { return type & MB_ICONMASK; }
};

// `caption` nullptr: "エラー" ("Error"), as Windows says. Returns the chosen
// button, or 0 on failure.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Owned by the modal sheet, captioned with the application's name.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

}  // namespace norvane::platform
