// The input events that the terminal's tests feed, built with their
// modifiers named: Key(VK_TAB, kShift), Char('n', kAlt),
// Key(VK_LEFT, kCtrl | kShift).
#pragma once

#include "platform/term/input_event.h"

namespace norvane::platform::term::testing {

struct Mods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};
inline constexpr Mods kShift{.shift = true};
inline constexpr Mods kCtrl{.ctrl = true};
inline constexpr Mods kAlt{.alt = true};
constexpr Mods operator|(Mods a, Mods b) {
  return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

// A key by its virtual-key code (VK_TAB, VK_F5...).
inline InputEvent Key(int code, Mods mods = {}) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.code = code;
  e.shift = mods.shift;
  e.ctrl = mods.ctrl;
  e.alt = mods.alt;
  return e;
}

// A character typed (with Ctrl: the letter, upper case).
inline InputEvent Char(int code, Mods mods = {}) {
  InputEvent e = Key(code, mods);
  e.kind = InputEvent::Kind::kChar;
  return e;
}

}  // namespace norvane::platform::term::testing
