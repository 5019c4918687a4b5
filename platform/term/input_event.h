// What the user did at the terminal, decoded from the bytes it sent.
#pragma once

#include <cstdint>

namespace norvane::platform::term {

// Keys without a character, as virtual-key codes (the values of
// platform/win/messages.h, plus the function keys that it does not name).
inline constexpr int kKeyF1 = 0x70;
inline constexpr int kKeyF12 = 0x7B;
inline constexpr int kKeyHome = 0x24;
inline constexpr int kKeyEnd = 0x23;
inline constexpr int kKeyInsert = 0x2D;
inline constexpr int kKeyDelete = 0x2E;

struct InputEvent {
  enum class Kind : std::uint8_t { kKey, kChar, kMouse };
  Kind kind = Kind::kKey;
  // kKey: a virtual-key code (VK_TAB, VK_RETURN, VK_LEFT, VK_F5...).
  // kChar: the Unicode character typed (with ctrl: the letter, upper case).
  int code = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  // kMouse: 0-based cell of a press (true) or release (false) of the left button.
  int column = 0;
  int row = 0;
  bool press = false;

  bool operator==(const InputEvent&) const = default;
};

}  // namespace norvane::platform::term
