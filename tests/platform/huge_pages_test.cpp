// The huge-page hint leaves every byte of a buffer as it was, whatever its
// size and alignment.
#include "platform/mem/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace norvane::platform {
namespace {

// Also the boundary that the test aligns its buffers to, so each offset below is exact.
constexpr std::size_t kHuge = std::size_t{2} << 20;

TEST(AdviseHugePages, KeepsTheBytesOfBuffersOfEveryShape) {
  struct Shape {
    std::size_t size;
    std::size_t offset;  // from a 2 MiB boundary
  };
  // One byte short of 2 MiB at offset 1 ends exactly on the boundary and holds no whole huge page.
  // 5 MiB at offset 4097 holds just one, from 2 to 4 MiB, with ragged ends on both sides.
  const Shape shapes[] = {{0, 0},        {1, 1}, {kHuge - 1, 1}, {kHuge, 0}, {5 * kHuge / 2, 4097},
                          {3 * kHuge, 0}};
  constexpr std::size_t kSpan = 4 * kHuge;
  // The extra 2 MiB leaves room to round the start up to a boundary.
  auto storage = std::make_unique<std::uint8_t[]>(kSpan + kHuge);
  const auto base =
      (reinterpret_cast<std::uintptr_t>(storage.get()) + kHuge - 1) & ~std::uintptr_t{kHuge - 1};
  for (const Shape& shape : shapes) {
    auto* data = reinterpret_cast<std::uint8_t*>(base) + shape.offset;
    // 31 is odd, so the pattern takes all 256 byte values before repeating, and a zeroed page
    // would show.
    for (std::size_t i = 0; i < shape.size; ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    AdviseHugePages(data, shape.size);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < shape.size; ++i) {
      changed += data[i] != static_cast<std::uint8_t>(i * 31 + 7);
    }
    EXPECT_EQ(changed, 0u) << shape.size << " bytes at +" << shape.offset;
  }
  AdviseHugePages(nullptr, 0);
}

}  // namespace
}  // namespace norvane::platform
