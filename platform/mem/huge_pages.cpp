/*
 * Rounds a buffer inward to whole 2 MiB pages and advises the kernel on that part alone, since
 * madvise needs a page-aligned start.
 */
#include "platform/mem/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace norvane::platform {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
}  // namespace

void AdviseHugePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  if (size < kHugePage || begin > UINTPTR_MAX - size) return;
  // For 0x500000 bytes at 0x300000, first is 0x400000 and last 0x800000: two pages.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (first >= last) return;
  // Refused (no transparent huge pages here): the buffer keeps small pages.
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace norvane::platform
