#include "platform/ui/handle_table.h"

#include <atomic>

namespace norvane::platform::detail {

std::uintptr_t NextHandleValue() {
  // Far from window handles and from small integers, and even, so that no
  // handle of one kind is ever a live handle of another.
  static std::atomic<std::uintptr_t> next{0x7F000000};
  return next.fetch_add(4);
}

}  // namespace norvane::platform::detail
