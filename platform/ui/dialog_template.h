// Dialog templates, held as RT_DIALOG resources.
//
// A template is the page's id, size in dialog units, caption, font and its
// controls in order: kind, id, style, extended style, rectangle (x, y, width,
// height in dialog units) and text. Styles are the Windows bits; as on
// Windows a control shows only with WS_VISIBLE, WS_GROUP starts a group (the
// first control starts one anyway), WS_TABSTOP makes it a tab stop. The kind
// is the Windows window class; the button's style tells a radio button
// (BS_AUTORADIOBUTTON) from a group box (BS_GROUPBOX) or a push button.
//
//   DialogTemplate page{.id = 108, .cx = 271, .cy = 186,
//                       .caption = "...", .fontName = "MS UI Gothic", .pointSize = 9};
//   page.controls = {
//       {ControlKind::Edit, 1007, WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE |
//                                     ES_AUTOVSCROLL | ES_READONLY, 0, 60, 6, 211, 165, ""},
//       {ControlKind::Button, 1005, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 105, 173, 43, 10, "..."},
//   };
//
// The resource's bytes are the template's serialisation (below), so the
// templates can be written as C++ data (compiled with Shift_JIS literals) and
// turned into resources either at build time (a tool writes
// SerializeDialogTemplate's bytes to a file that the resource list links in)
// or at start-up (a resource table whose RT_DIALOG entries point at bytes
// serialised into static storage).
//
// Serialisation, little-endian, strings as a 32-bit length and their bytes
// (no terminating NUL):
//   "NDLG", u16 version (1), u16 id, u32 style, u32 exStyle,
//   i16 x, y, cx, cy, u16 pointSize, string caption, string fontName,
//   u16 control count, then per control:
//   u8 kind, i32 id, u32 style, u32 exStyle, i16 x, y, cx, cy, string text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/res/resource.h"
#include "platform/ui/ui_types.h"

namespace norvane::platform {

enum class ControlKind : BYTE {
  Static = 1,
  Button = 2,  // push button, radio button, check box or group box, by style
  Edit = 3,
  Progress = 4,  // range 0 to 100 at creation
  Animation = 5,
};

struct ControlTemplate {
  ControlKind kind = ControlKind::Static;
  int id = IDC_STATIC;
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0;
  SHORT y = 0;
  SHORT cx = 0;
  SHORT cy = 0;
  std::string text;

  bool operator==(const ControlTemplate&) const = default;
};

struct DialogTemplate {
  WORD id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0;
  SHORT y = 0;
  SHORT cx = 0;
  SHORT cy = 0;
  std::string caption;
  std::string fontName;
  WORD pointSize = 0;
  std::vector<ControlTemplate> controls;

  bool operator==(const DialogTemplate&) const = default;
};

std::vector<BYTE> SerializeDialogTemplate(const DialogTemplate& dialog);
// Bounds-checked: nullopt for anything that is not exactly one template.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> data);
// The RT_DIALOG resource `name`; nullopt (and the last error) when it is
// missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCSTR name);

}  // namespace norvane::platform
