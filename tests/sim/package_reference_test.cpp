// The handset's picture of the package: what it expects to receive, and the
// sums it expects to report afterwards.
#include <gtest/gtest.h>

#include <cstring>

#include "model_harness.h"
#include "sim/model/sha256.h"
#include "sim/package_reference.h"
#include "sim/wire.h"
#include "test_package.h"

namespace norvane::sim::test {
namespace {

// 0xCBF43926 is the published check value of CRC-32 for these nine digits.
TEST(Crc32Test, IsTheStandardCrc) {
  const std::string text = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

// The lengths matter: the 56-byte input leaves no room in its 64-byte block for the end mark and
// the length, so the padding spills into a second block. The million bytes run through many
// blocks.
TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size()),
              c.digest)
        << c.input.size();
  }
}

// The grid is a 128-byte header and then 1024-byte blocks: 129 bytes grow to 128 + 1024 = 1152,
// and 1153 to 2176. An input shorter than a header is left as it is.
TEST(PadImageTest, PadsToWholeBlocksAndGrowsTheSizeWord) {
  struct Case {
    std::size_t length, padded;
  } cases[] = {{100, 100}, {128, 128}, {129, 1152}, {1152, 1152}, {1153, 2176}};
  for (const Case& c : cases) {
    Bytes image(c.length, 0xAB);
    // The size word takes bytes 108 to 111, so the 100-byte case has none to set or check.
    if (c.length >= 112) PutLe32(image, 108, 1000);
    const Bytes padded = PadImage(image.data(), image.size());
    EXPECT_EQ(padded.size(), c.padded) << c.length;
    if (c.length >= 112) {
      // The word grows by the padding and is not replaced by the new length: for 129 bytes, 1000
      // becomes 1000 + 1152 - 129 = 2023.
      EXPECT_EQ(ReadLe32(padded.data() + 108), 1000 + c.padded - c.length) << c.length;
    }
  }
}

TEST(PackageReferenceTest, SplitsPadsAndLeavesTheGapOut) {
  // Image 1 reaches the gap after its first data block: the rest is never sent.
  const std::uint32_t base = 0x1000000 - 1024;
  Bytes first = MakeImage("ARM1", base, 3, 7);
  // Leaves 3176 bytes, which padding must bring back to 128 + 3 * 1024 = 3200.
  first.resize(first.size() - 24);  // needs padding
  const Bytes second = MakeImage("SHNF", 0x200000, 2, 8);
  std::string error;
  auto reference = ReadPackageReference(MakePackage(first, second), &error);
  ASSERT_TRUE(reference) << error;
  ASSERT_EQ(reference->images.size(), 2u);
  EXPECT_EQ(reference->images[0].padded.size(), 128u + 3 * 1024);
  // Only the header and one data block go out, 128 + 1024 = 1152 bytes; the two blocks left are
  // fewer than the gap would swallow.
  EXPECT_EQ(reference->images[0].transferred,
            Bytes(reference->images[0].padded.begin(), reference->images[0].padded.begin() + 1152));
  // This image is already whole blocks and stays clear of the gap, so it passes through unchanged.
  EXPECT_EQ(reference->images[1].transferred, second);
  EXPECT_TRUE(reference->versionText.empty()) << "too short to carry a version text";

  // Works the sums out a second time, by storing the padded images in order in a fresh flash.
  Flash flash;
  for (const auto& image : reference->images)
    StoreImage(flash, image.padded.data(), image.padded.size());
  EXPECT_EQ(ComputeSums(flash).a, reference->sums.a);
  EXPECT_EQ(ComputeSums(flash).b, reference->sums.b);
}

TEST(PackageReferenceTest, ReadsTheVersionTextOfTheSecondImage) {
  // The text sits at offset 0xFC0000 of the image, counted with its header; the one extra block
  // makes sure the 128 bytes there exist.
  Bytes second = MakeImage("SHNF", 0, 0xFC0000 / 1024 + 1);
  const std::string text = "HV82TL Version 2 Revision 15 Release 3 $Change: 4800 $";
  std::memset(second.data() + 0xFC0000, 0, 128);
  std::memcpy(second.data() + 0xFC0000, text.data(), text.size());
  std::string error;
  auto reference = ReadPackageReference(MakePackage(MakeImage("ARM1", 0, 1), second), &error);
  ASSERT_TRUE(reference) << error;
  // The field is always 128 characters: the zeros after the 54 of text come back as 74 spaces.
  EXPECT_EQ(reference->versionText, text + std::string(128 - text.size(), ' '));
}

TEST(PackageReferenceTest, RefusesABrokenPackage) {
  Bytes package = MakePackage(MakeImage("ARM1", 0, 1), {});
  std::string error;
  // An empty second image is accepted, while the last check below shows that a missing first one
  // is not.
  EXPECT_TRUE(ReadPackageReference(package, &error));
  package[40] ^= 1;
  EXPECT_FALSE(ReadPackageReference(package, &error));
  EXPECT_NE(error.find("CRC"), std::string::npos);
  EXPECT_FALSE(ReadPackageReference(MakePackage({}, {}), &error)) << "no first image";
}

TEST(PackageReferenceTest, TheHandsetReportsTheSumsThePackageLeadsToExpect) {
  // Two of the first image's five data blocks fit below the gap. The other three fall inside it
  // and are never sent.
  const std::uint32_t base = 0x1000000 - 2048;
  const Bytes first = MakeImage("ARM1", base, 5, 3);
  const Bytes second = MakeImage("SHNF", 0x100000, 4, 4);
  std::string error;
  auto reference = ReadPackageReference(MakePackage(first, second), &error);
  ASSERT_TRUE(reference) << error;

  ModelHarness h;
  h.EnterLoader();
  // Sends the padded image, not the transferred part, so the harness makes the gap skip itself and
  // the comparison below tests it against the reference.
  h.SendImage(reference->images[0].padded, true, base);
  const Timing& t = h.model.options().timing;
  h.Run(2 * 101 * t.progressIntervalMs + 3 * t.phaseDelayMs + t.nakIntervalMs);
  // Drops the progress bytes and NAKs of the phases. Left in the buffer, a progress value of 6
  // could pass for an ACK to the next header.
  h.TakeData();
  h.SendImage(reference->images[1].padded, true, 0x100000);
  ASSERT_EQ(h.model.report().images.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(h.model.report().images[i].bytes, reference->images[i].transferred) << i;
  }
  // The access code was last sent before the reboot in EnterLoader, so it goes out again ahead of
  // the sum command.
  h.WriteModem(ModelHarness::AccessCommand());
  const std::string answer = h.Command("sum\r\n");
  EXPECT_NE(answer.find("SH SUM = 0x" + FormatSum(reference->sums.a)), std::string::npos) << answer;
  // The second sum must be followed directly by the prompt, which makes it the last thing in the
  // answer.
  EXPECT_NE(answer.find("= 0x" + FormatSum(reference->sums.b) + "\r\n>"), std::string::npos);
}

}  // namespace
}  // namespace norvane::sim::test
