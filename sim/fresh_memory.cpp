/*
 * Prefaults a buffer as a best effort: the result of madvise is dropped, and callers cannot tell
 * whether the pages were made.
 */
#include "sim/fresh_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace norvane::sim {

void PopulateForWriting(void* storage, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(storage);
  // Rounds inwards, leaving out partly covered pages: with 4096-byte pages, 10000 bytes at 5000
  // give 8192 to 12288.
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + size) / page * page;
  if (storage == nullptr || end <= first) return;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)storage;
  (void)size;
#endif
}

}  // namespace norvane::sim
