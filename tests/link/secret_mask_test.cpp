// Masking the codes in the trace log's copies of chunks, across chunks too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/secret_mask.h"

namespace {

using norvane::link::SecretMask;

// Feeds chunk sequences to one SecretMask holding two codes and compares the masked copies with
// what a log line may show. The mask keeps its state from chunk to chunk, so the order of the
// calls matters, and a code split over chunks is still hidden. The one character it may leave
// visible is a first character that ends a chunk, whose copy is finished before the next chunk
// arrives.
constexpr char kLong[] = "ABCDEFGHIJKLMN";  // stands for a 14-character code
// In "121212" it matches at offsets 0 and 2, so all six digits must be masked.
constexpr char kShort[] = "1212";           // a 4-digit code that overlaps itself

// Each chunk as the log line shows it, given the chunks of one direction.
std::vector<std::string> Shown(const std::vector<std::string>& chunks, std::size_t limit = 50) {
  SecretMask mask({kLong, kShort});
  std::vector<std::string> shown;
  for (const std::string& chunk : chunks) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
    std::string copy = chunk.substr(0, std::min(limit, chunk.size()));
    // Apply gets the whole chunk but changes just the copy, which holds at most `limit` bytes of
    // it.
    mask.Apply(bytes, chunk.size(), reinterpret_cast<std::uint8_t*>(copy.data()), copy.size());
    shown.push_back(copy);
  }
  return shown;
}

struct MaskCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> shown;
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class Masking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masking, ShowsNoMoreThanACodesFirstCharacter) {
  EXPECT_EQ(Shown(GetParam().chunks), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Masking,
    ::testing::Values(
        MaskCase{"WholeCode", {"AT" + std::string(kLong) + "\r\n"}, {"AT**************\r\n"}},
        MaskCase{
            "BothCodesTwice", {"1212 x ABCDEFGHIJKLMN 121212"}, {"**** x ************** ******"}},
        MaskCase{"SplitInHalves", {"ATABCDEFG", "HIJKLMN\r\n"}, {"AT*******", "*******\r\n"}},
        MaskCase{
            "SplitAfterTheFirstCharacter", {"OK A", "BCDEFGHIJKLMN>"}, {"OK A", "*************>"}},
        MaskCase{
            "SplitOverThreeChunks", {"xABCDE", "FGHI", "JKLMNy"}, {"x*****", "****", "*****y"}},
        MaskCase{"ABeginningThatGoesNowhere", {"xxAB", "Cz"}, {"xx**", "Cz"}},
        MaskCase{"OneCharacterAloneIsNotMasked", {"xxA", "Bz"}, {"xxA", "Bz"}},
        MaskCase{"ShortCodeSplit", {"sum 12", "12\r\n"}, {"sum **", "**\r\n"}},
        MaskCase{
            "ChunkInsideACode", {"ABC", "DEFGHIJ", "K", "LMN"}, {"***", "*******", "*", "***"}},
        MaskCase{
            "EmptyChunksChangeNothing", {"ABCDEFG", "", "HIJKLMN"}, {"*******", "", "*******"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Masking, ACodeThatStartsInTheShownPartIsMaskedThere) {
  // The code starts at offset 45, so a limit of 50 shows five of its characters.
  const std::string chunk = std::string(45, '.') + kLong + std::string(20, '.');
  EXPECT_EQ(Shown({chunk}), (std::vector<std::string>{std::string(45, '.') + "*****"}));
}

TEST(Masking, TheTailOfALongChunkContinuesIntoTheNext) {
  // The seven letters sit at offsets 100 to 106, past the 50 shown.
  const std::string first = std::string(100, '.') + "ABCDEFG";  // tail not shown
  const auto shown = Shown({first, "HIJKLMN."});
  EXPECT_EQ(shown[1], "*******.");
}

}  // namespace
