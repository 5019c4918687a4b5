/*
 * Formats the current local time into a 64-byte buffer; a result too long for it comes back empty.
 */
#include "platform/clock/calendar.h"

#include <ctime>

namespace norvane::platform {

std::string CalendarTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace norvane::platform
