/*
 * Formats a duration as minutes and seconds.
 */
#include "platform/shell/elapsed_time.h"

#include <cstdio>

namespace norvane::platform::shell {

std::string ElapsedText(std::uint64_t ms) {
  // Part seconds are dropped and minutes run past 59: 3661999 ms gives 61:01.
  const std::uint64_t seconds = ms / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "経過時間 %llu:%02llu",
                static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

}  // namespace norvane::platform::shell
