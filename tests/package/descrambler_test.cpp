// The descrambler byte by byte against hand-worked values, the block
// descrambler against the byte-wise one, and the scrambler as its inverse.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "package/descramble_kernel.h"
#include "package/package_descrambler.h"
#include "package/package_scrambler.h"

namespace {

using norvane::package::PackageDescrambler;
using norvane::package::PackageScrambler;
using norvane::package::ScrambleConstants;

// seed 0x5A, key * 0x65 + 0x3B, first byte rotated by 3, later ones by 5.
constexpr ScrambleConstants kWorked{0x5A, 0x65, 0x3B, 3, 5};

TEST(DescramblerTest, FirstRotationThenSecondAndTheKeyAdvances) {
  PackageDescrambler d(kWorked);
  // 0x01 rol 3 = 0x08, ^ 0x5A; key -> 0xBD
  EXPECT_EQ(d.Descramble(0x01), 0x52);
  // 0x01 rol 5 = 0x20, ^ 0xBD; key -> 0xCC
  EXPECT_EQ(d.Descramble(0x01), 0x9D);
  // 0x80 rol 5 = 0x10 (the top bit comes back at the bottom), ^ 0xCC; key -> 0xB7
  EXPECT_EQ(d.Descramble(0x80), 0xDC);
  EXPECT_EQ(d.Descramble(0x00), 0xB7);
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

struct ConstantSet {
  const char* name;
  ScrambleConstants constants;
  friend std::ostream& operator<<(std::ostream& os, const ConstantSet& c) { return os << c.name; }
};

class BlockDescrambler : public ::testing::TestWithParam<ConstantSet> {};

// Blocks of every size class (a step of the kernel, less, more, a key period,
// odd sizes, the first byte alone or within a block), and the state after
// each block must continue exactly as the byte-wise one does.
TEST_P(BlockDescrambler, EqualsBytewiseOnRandomData) {
  const ScrambleConstants& c = GetParam().constants;
  const std::vector<std::uint8_t> scrambled = RandomBytes(40000, 3);
  std::vector<std::uint8_t> expected = scrambled;
  PackageDescrambler bytewise(c);
  for (auto& b : expected) b = bytewise.Descramble(b);

  // Each list of block sizes is followed by one block with the rest.
  for (const std::vector<std::size_t>& blocks :
       std::vector<std::vector<std::size_t>>{{},
                                             {1},
                                             {1, 63, 64, 65, 255, 256, 257, 319, 320, 321, 7},
                                             {5000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                             {333, 20000}}) {
    std::vector<std::uint8_t> data = scrambled;
    PackageDescrambler block(c);
    std::size_t at = 0;
    for (std::size_t n : blocks) {
      block.Descramble(data.data() + at, n);
      at += n;
    }
    block.Descramble(data.data() + at, data.size() - at);
    ASSERT_EQ(data, expected) << "split into " << blocks.size() << " blocks";
    // The state goes on as the byte-wise one's.
    PackageDescrambler reference = bytewise;
    EXPECT_EQ(block.Descramble(0x33), reference.Descramble(0x33));
  }
}

INSTANTIATE_TEST_SUITE_P(Constants, BlockDescrambler,
                         ::testing::Values(ConstantSet{"Build",
                                                       norvane::package::kBuildScrambleConstants},
                                           ConstantSet{"Worked", kWorked},
                                           ConstantSet{"FullPeriod", {0x00, 0x05, 0x01, 1, 7}},
                                           ConstantSet{"ShortCycles", {0x11, 0xFF, 0x00, 0, 3}},
                                           ConstantSet{"EvenMultiplier", {0xA7, 0x06, 0x13, 2, 6}},
                                           ConstantSet{"ZeroMultiplier", {0xA7, 0x00, 0x13, 4, 1}},
                                           ConstantSet{"NoRotation", {0x5A, 0x65, 0x3B, 0, 0}},
                                           ConstantSet{"SameRotation", {0x5A, 0x65, 0x3B, 5, 5}}),
                         [](const auto& test) { return std::string(test.param.name); });

// Each vector kernel this processor has, for every rotation count, against the
// byte-wise descrambler (with both rotation counts equal, so that the first
// byte is like the others). The test says which kernels it ran.
TEST(DescrambleKernelTest, EveryKernelEqualsBytewise) {
  using norvane::package::DescrambleKernel;
  const std::vector<std::uint8_t> scrambled = RandomBytes(64 * 37 + 13, 9);
  std::string ran, lacking;
  for (const auto& [kernel, name] :
       {std::pair{DescrambleKernel::kBytes, "bytes"}, std::pair{DescrambleKernel::kSse2, "SSE2"},
        std::pair{DescrambleKernel::kAvx2, "AVX2"}}) {
    const bool available = norvane::package::DescrambleKernelAvailable(kernel);
    std::string& list = available ? ran : lacking;
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  RecordProperty("kernels_run", ran);
  std::printf("descramble kernels run: %s; not on this processor: %s\n", ran.c_str(),
              lacking.empty() ? "none" : lacking.c_str());
  for (DescrambleKernel kernel :
       {DescrambleKernel::kBytes, DescrambleKernel::kSse2, DescrambleKernel::kAvx2}) {
    if (!norvane::package::DescrambleKernelAvailable(kernel)) continue;
    for (std::uint8_t rotation = 0; rotation < 8; ++rotation) {
      const ScrambleConstants c{0x3C, 0x65, 0x3B, rotation, rotation};
      norvane::package::KeyTable keys;
      std::uint8_t key = c.seed;
      for (auto& k : keys) {
        k = key;
        key = norvane::package::NextKey(key, c);
      }
      std::vector<std::uint8_t> data = scrambled;
      const std::size_t done =
          norvane::package::DescrambleBlockWith(kernel, data.data(), data.size(), rotation, keys);
      ASSERT_EQ(done, 64u * 37);
      PackageDescrambler bytewise(c);
      for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t expected = bytewise.Descramble(scrambled[i]);
        ASSERT_EQ(data[i], i < done ? expected : scrambled[i])
            << "kernel " << static_cast<int>(kernel) << " rotation " << int{rotation} << " byte "
            << i;
      }
    }
  }
}

TEST(ScramblerTest, DescramblerUndoesIt) {
  const std::vector<std::uint8_t> plain = RandomBytes(5000, 5);
  for (const ScrambleConstants& c : {norvane::package::kBuildScrambleConstants, kWorked,
                                     ScrambleConstants{0xA7, 0x06, 0x13, 2, 6}}) {
    std::vector<std::uint8_t> data = plain;
    PackageScrambler(c).Scramble(data.data(), data.size());
    EXPECT_NE(data, plain);
    PackageDescrambler(c).Descramble(data.data(), data.size());
    EXPECT_EQ(data, plain);
  }
}

}  // namespace
