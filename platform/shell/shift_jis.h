// The system's texts are Shift_JIS (code page 932); the terminal speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace norvane::platform::shell {

// Converts code page 932 text to UTF-8. A byte sequence that is not valid
// code page 932 becomes U+FFFD and the conversion goes on after it, so a
// damaged text still shows everything around the damage.
std::string ShiftJisToUtf8(std::string_view text);

}  // namespace norvane::platform::shell
