// The line that tells how long the check or the version-up has run, below
// the page while a progress page is shown: "経過時間 m:ss".
#pragma once

#include <cstdint>
#include <string>

namespace norvane::platform::shell {

// `ms` milliseconds of the program's clock as the line shows them (UTF-8).
std::string ElapsedText(std::uint64_t ms);

}  // namespace norvane::platform::shell
