// The parametric CRC engine against published check values, and the fast
// standard CRC-32 paths against the byte-wise table and zlib.
#include <gtest/gtest.h>

#include <zlib.h>
#include <ostream>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "package/crc32.h"
#include "package/crc32_ieee.h"

namespace {

using norvane::package::Crc32;
using norvane::package::Crc32Parameters;
using norvane::package::kCrc32Ieee;

// Checks the CRC engine in two ways: against known check values for many parameter sets, and
// against zlib for the standard CRC-32. Each value is computed both byte by byte and in blocks,
// since the two feeds may take different paths through the engine but must end in the same
// register. The later tests cover reading a result midway, empty input, short blocks at varied
// lengths and alignments on each engine the processor offers, and one large block.
struct CheckValue {
  const char* name;
  Crc32Parameters parameters;
  std::uint32_t check;  // CRC of "123456789"
  friend std::ostream& operator<<(std::ostream& os, const CheckValue& c) { return os << c.name; }
};

class Crc32CheckValue : public ::testing::TestWithParam<CheckValue> {};

TEST_P(Crc32CheckValue, OfTheNineDigits) {
  const char* digits = "123456789";
  Crc32 bytewise(GetParam().parameters);
  for (const char* p = digits; *p != '\0'; ++p) bytewise.Update(static_cast<std::uint8_t>(*p));
  EXPECT_EQ(bytewise.GetResult(), GetParam().check);

  Crc32 block(GetParam().parameters);
  block.Update(reinterpret_cast<const std::uint8_t*>(digits), 9);
  EXPECT_EQ(block.GetResult(), GetParam().check);
}

// The rows are chosen to differ in few parameters. BZIP2 and MPEG2 differ just in the final XOR,
// so their values are complements: 0xFC891918 ^ 0xFFFFFFFF = 0x0376E6E7. XMODEM and KERMIT differ
// in the two reflection flags, and UMTS reflects the output but not the input. Widths 7, 5 and 3
// test registers narrower than the byte being fed.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Crc32CheckValue,
    ::testing::Values(
        CheckValue{"CRC32", kCrc32Ieee, 0xCBF43926},
        CheckValue{
            "CRC32_BZIP2", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}, 0xFC891918},
        CheckValue{"CRC32_MPEG2", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0}, 0x0376E6E7},
        CheckValue{"CRC32C", {32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xE3069283},
        CheckValue{"CRC24_OPENPGP", {24, 0x864CFB, 0xB704CE, false, false, 0}, 0x21CF02},
        CheckValue{"CRC16_ARC", {16, 0x8005, 0, true, true, 0}, 0xBB3D},
        CheckValue{"CRC16_XMODEM", {16, 0x1021, 0, false, false, 0}, 0x31C3},
        CheckValue{"CRC16_KERMIT", {16, 0x1021, 0, true, true, 0}, 0x2189},
        CheckValue{"CRC12_UMTS", {12, 0x80F, 0, false, true, 0}, 0xDAF},
        CheckValue{"CRC8_SMBUS", {8, 0x07, 0, false, false, 0}, 0xF4},
        CheckValue{"CRC7_MMC", {7, 0x09, 0, false, false, 0}, 0x75},
        CheckValue{"CRC5_USB", {5, 0x05, 0x1F, true, true, 0x1F}, 0x19},
        CheckValue{"CRC3_ROHC", {3, 0x3, 0x7, true, true, 0}, 0x6}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Crc32Test, GetResultLeavesTheRegister) {
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  Crc32 crc;
  crc.Update(bytes, 3);
  const std::uint32_t partial = crc.GetResult();
  // The second call would differ if GetResult wrote the final XOR back into the register, and the
  // continued feed below would then go wrong too.
  EXPECT_EQ(crc.GetResult(), partial);
  crc.Update(bytes + 3, 3);
  EXPECT_EQ(crc.GetResult(), crc32(0, bytes, 6));
  EXPECT_EQ(partial, crc32(0, bytes, 3));
}

TEST(Crc32Test, NothingFedGivesTheEmptyCrc) {
  // The register starts at 0xFFFFFFFF and the final XOR is the same value, which leaves 0.
  EXPECT_EQ(Crc32().GetResult(), 0u);
}

// Every length up to a few steps of each engine, at several alignments,
// split at an arbitrary point: the byte-wise table, every block engine this
// processor has and zlib agree. The test says which engines it ran and which
// the processor lacks (the output and the "engines_run" property).
TEST(Crc32Test, FastPathsAgreeWithBytewiseAndZlib) {
  using norvane::package::Crc32IeeeEngine;
  // A fixed seed gives the same bytes on each run, so a failing size can be reproduced.
  std::mt19937 random(7);
  std::vector<std::uint8_t> buffer(2100);
  for (auto& b : buffer) b = static_cast<std::uint8_t>(random());
  std::vector<Crc32IeeeEngine> engines;
  std::string ran, lacking;
  for (const auto& [e, name] :
       {std::pair{Crc32IeeeEngine::kTables, "tables"},
        std::pair{Crc32IeeeEngine::kFolding, "folding (PCLMULQDQ)"},
        std::pair{Crc32IeeeEngine::kWideFolding, "wide folding (AVX-512 VPCLMULQDQ)"}}) {
    // An engine the processor lacks must not be called, as its instructions would fault; it is
    // listed as lacking instead.
    const bool available = norvane::package::Crc32IeeeEngineAvailable(e);
    if (available) engines.push_back(e);
    std::string& list = available ? ran : lacking;
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  RecordProperty("engines_run", ran);
  std::printf("CRC-32 engines run: %s; not on this processor: %s\n", ran.c_str(),
              lacking.empty() ? "none" : lacking.c_str());
  // Offsets 0, 5, 10 and 15 put the data on and off 16-byte alignment.
  for (std::size_t offset = 0; offset < 16; offset += 5) {
    // Sizes go up one by one to 600, then in steps of 13 while the block still fits behind the
    // offset.
    for (std::size_t size = 0; size + offset <= buffer.size(); size += (size < 600 ? 1 : 13)) {
      const std::uint8_t* data = buffer.data() + offset;
      Crc32 bytewise;
      for (std::size_t i = 0; i < size; ++i) bytewise.Update(data[i]);
      const std::uint32_t expected = crc32(0, data, static_cast<uInt>(size));
      ASSERT_EQ(bytewise.GetResult(), expected) << "size " << size;

      Crc32 split;
      // Size 100 splits into 33 and 67 bytes; below size 3 the first part is empty, which must
      // leave the register alone.
      split.Update(data, size / 3);
      split.Update(data + size / 3, size - size / 3);
      ASSERT_EQ(split.GetResult(), expected) << "size " << size;

      for (Crc32IeeeEngine e : engines) {
        // This call works on the raw register, so the caller supplies the start value 0xFFFFFFFF
        // and applies the final XOR; Crc32 and zlib's crc32 do both themselves.
        const std::uint32_t reg = norvane::package::Crc32IeeeUpdateWith(e, 0xFFFFFFFF, data, size);
        ASSERT_EQ(reg ^ 0xFFFFFFFF, expected)
            << "size " << size << " engine " << static_cast<int>(e);
      }
    }
  }
}

TEST(Crc32Test, LargeBlockAgreesWithZlib) {
  // 3 MiB in one Update, far beyond the 2100 bytes of the test above.
  std::vector<std::uint8_t> buffer(3 << 20);
  std::mt19937 random(11);
  for (auto& b : buffer) b = static_cast<std::uint8_t>(random());
  Crc32 crc;
  crc.Update(buffer.data(), buffer.size());
  EXPECT_EQ(crc.GetResult(), crc32(0, buffer.data(), static_cast<uInt>(buffer.size())));
}

}  // namespace
