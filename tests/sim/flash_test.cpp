// The flash's sums against the bytes it reads back, through writes that
// overwrite, straddle pages and fall off the end, and after a page was summed.
#include "sim/flash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace norvane::sim {
namespace {

std::uint32_t SumOfRead(const Flash& flash, std::uint32_t begin, std::uint32_t end) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : flash.Read(begin, end - begin)) sum += b;
  return sum;
}

TEST(FlashSum, FollowsOverlappingWritesInEveryRange) {
  Flash flash;
  std::mt19937 random(7);
  // Writes near a few page boundaries, many of them over earlier ones, and
  // one running past the end of the flash.
  const std::uint32_t around[] = {0, 0x10000, 0x2F000, 0x300000, kFlashSize - 0x800};
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t address = around[i % 5] + random() % 0x3000;
    std::vector<std::uint8_t> data(1 + random() % 0x2400);
    for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random());
    flash.Write(address, data.data(), data.size());
  }
  struct Range {
    std::uint32_t begin, end;
  };
  const Range ranges[] = {{0, kSumBEnd},        {0, 0x10000},
                          {0x8000, 0x31000},    {0x2FFFF, 0x300001},
                          {0x10000, 0x20000},   {kSumBEnd, kSumBEnd + 5},
                          {0x300000, 0x400000}, {kFlashSize - 0x10000, kFlashSize}};
  for (const Range& r : ranges) {
    EXPECT_EQ(flash.Sum(r.begin, r.end), SumOfRead(flash, r.begin, r.end))
        << std::hex << r.begin << ".." << r.end;
  }
  const Sums sums = ComputeSums(flash);
  EXPECT_EQ(sums.b, SumOfRead(flash, 0, kSumBEnd));
  std::uint32_t whole = 0;
  for (std::uint32_t page = 0; page < kFlashSize; page += 0x400000) {
    whole += SumOfRead(flash, page, page + 0x400000);
  }
  EXPECT_EQ(sums.a, whole);

  // A page summed once and written again is summed anew.
  const std::uint8_t zeros[16] = {};
  flash.Write(0x10008, zeros, sizeof zeros);
  EXPECT_EQ(flash.Sum(0x10000, 0x20000), SumOfRead(flash, 0x10000, 0x20000));
}

TEST(FlashSum, AnErasedFlashCountsEveryByteAsFF) {
  Flash flash;
  const std::uint8_t byte = 0;
  flash.Write(0x12345, &byte, 1);
  flash.Erase();
  EXPECT_EQ(flash.Sum(0, kSumBEnd), kSumBEnd * 0xFFu);
}

}  // namespace
}  // namespace norvane::sim
