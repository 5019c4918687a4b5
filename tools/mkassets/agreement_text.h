// Resource "TEXT" 150, the use-consent agreement: written in UTF-8 in the
// repository, held in the program as Shift_JIS with CR LF line ends and no
// terminating NUL, as the consent page sets it into its edit box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::tools {

// The Shift_JIS bytes of `utf8`, every line end made CR LF; none, with the
// reason in `error`, when the text holds a NUL, is not UTF-8 or has a
// character that Shift_JIS cannot write.
std::optional<std::vector<std::uint8_t>> AgreementBytes(std::string_view utf8, std::string* error);

}  // namespace norvane::tools
