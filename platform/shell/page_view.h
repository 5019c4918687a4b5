// What the front-end draws, read from the window tree: the sheet's caption,
// the active page with its dialog template's controls and their states, the
// side picture, the wizard buttons and a message box over it. Texts are UTF-8
// here (converted from the system's Shift_JIS where they are read).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/pixel_surface.h"

namespace norvane::platform::shell {

// A rectangle in dialog units.
struct DluRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class ControlKind {
  kStatic,
  kPushButton,
  kRadioButton,
  kCheckBox,
  kGroupBox,
  kEdit,
  kProgress,
  kAnimation,
};

struct ControlView {
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  DluRect rect;
  std::string text;
  bool visible = true;
  bool enabled = true;
  bool focused = false;
  bool checked = false;     // radio buttons, check boxes
  bool groupStart = false;  // the first control of a group (arrows stay inside it)
  bool centred = false;     // statics with centred text
  bool sunken = false;      // the client-edge border
  int position = 0;         // progress bars: 0 to 100 of the range
  int firstLine = 0;        // edit boxes: the first line in view
  int frame = 0;            // animations: the frame shown
  bool playing = false;     // animations
  // Animations: the frame's pixels, if known; shared, since a frame is read
  // once and then only passed on.
  std::shared_ptr<const PixelSurface> picture;
};

enum class WizardButton { kBack, kNext, kFinish, kCancel };

struct ButtonView {
  WizardButton which = WizardButton::kNext;
  std::string label;
  bool visible = true;
  bool enabled = true;
  bool focused = false;
};

struct MessageBoxView {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // labels, left to right
  int focused = 0;
  std::string icon;  // the box's icon as the terminal draws it ("(?)", "(!)"), or empty
};

struct PageView {
  std::string caption;
  int widthDlu = 0;
  int heightDlu = 0;
  std::vector<ControlView> controls;
  const PixelSurface* sidePicture = nullptr;  // not owned; nullptr: none loaded
  std::vector<ButtonView> buttons;
  std::optional<MessageBoxView> messageBox;
};

}  // namespace norvane::platform::shell
