// The bytes the loader gets, built without a link: block frames, command
// headers, the cleaning of its answers, the search for an expected text, and
// the progress arithmetic.
#include <gtest/gtest.h>

#include <ostream>

#include <numeric>
#include <string>
#include <vector>

#include "protocol/answer_search.h"
#include "protocol/block_frame.h"
#include "protocol/command_header.h"
#include "protocol/download_command.h"
#include "protocol/xmodem_download.h"

namespace {

using namespace norvane::protocol;

// Each test runs the code on plain bytes and compares the result with one reached by a separate
// route: a checksum summed again, a header put together from literals, a full string search, a
// worked percentage. The tests share no state and can run in any order. Block payloads use a fixed
// pattern that repeats only after 256 bytes, because 7 is odd, so a shifted copy shows up.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// Only the first length bytes of the payload count as data; the rest of the 1024-byte area must
// come out as padding.
struct FrameCase {
  const char* name;
  std::uint8_t number;
  std::uint32_t length;
  friend std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.name; }
};

class BlockFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(BlockFrameTest, StartNumberComplementPaddedDataAndChecksum) {
  const FrameCase& c = GetParam();
  // The payload is a full 1024 bytes even when the length is 1, so a builder that copies too much
  // puts pattern bytes where padding belongs.
  const auto payload = Pattern(kBlockDataSize);
  const BlockFrame frame = BuildBlockFrame(payload.data(), c.number, c.length);

  EXPECT_EQ(frame[0], 0x01);
  EXPECT_EQ(frame[1], c.number);
  // The number and its complement add up to 255: 0x80 goes with 0x7F, and 0 with 255.
  EXPECT_EQ(frame[2], 255 - c.number);
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < kBlockDataSize; ++i) {
    const std::uint8_t expected = i < c.length ? payload[i] : 0x1B;
    ASSERT_EQ(frame[3 + i], expected) << "data byte " << i;
    sum += expected;
  }
  // The sum covers the data area alone, without the three leading bytes. For one_byte it is 3 +
  // 1023 * 27 = 27624, which leaves 232.
  EXPECT_EQ(frame[1027], sum % 256);
}

// Numbers 0 and 255 are the ends of the one-byte field. The names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, BlockFrameTest,
                         ::testing::Values(FrameCase{"full", 2, 1024}, FrameCase{"header", 1, 128},
                                           FrameCase{"one_byte", 0x80, 1},
                                           FrameCase{"number_0", 0, 1024},
                                           FrameCase{"number_255", 255, 1000}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BlockFrame, PaddingCountsInTheChecksum) {
  // 128 zero bytes and 896 bytes of 0x1B: 896 * 0x1B = 0x5E80, so 0x80.
  const std::vector<std::uint8_t> zeros(128, 0);
  // The zeros add nothing, so a checksum taken over the 128 given bytes alone would be 0.
  EXPECT_EQ(BuildBlockFrame(zeros.data(), 1, 128)[1027], 0x80);
}

std::string Spaces(std::size_t n) {
  return std::string(n, ' ');
}

// The header written out field by field, independently of the builder.
std::string ExpectedHeader(const std::string& tagField, const std::string& command) {
  std::string h = "Personal Station HV82TL For Personal Handy Phone System.";  // 0..55
  h += Spaces(8);                                                              // 56..63
  h += "Version 00.01";                                                        // 64..76
  h += Spaces(15);                                                             // 77..91
  h += tagField;                                                               // 92..95
  // The tag ends at 95, so SADR starts at 96, EADR at 104 and the command at 112.
  h += "SADR";
  // The count is needed because appending "\0" as a literal would add nothing.
  h += std::string(4, '\0');
  h += "EADR";
  h += std::string(4, '\0');
  h += command;
  h += '\0';
  // "Complete" fills 112..119 and its NUL 120, which leaves 7 spaces. The subtraction is unsigned,
  // so a command may have at most 15 characters.
  h += Spaces(128 - h.size());
  return h;
}

struct HeaderCase {
  const char* name;
  const char* tag;
  bool reset;
  const char* tagField;
  const char* command;
  friend std::ostream& operator<<(std::ostream& os, const HeaderCase& c) { return os << c.name; }
};

class CommandHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CommandHeaderTest, ByteForByte) {
  const HeaderCase& c = GetParam();
  const CommandHeader header = BuildCommandHeader(c.tag, c.reset);
  const std::string expected = ExpectedHeader(c.tagField, c.command);
  ASSERT_EQ(expected.size(), 128u);
  // Building the string from iterators keeps the NUL bytes, so the comparison runs past them.
  EXPECT_EQ(std::string(header.begin(), header.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, CommandHeaderTest,
    ::testing::Values(HeaderCase{"version_inquiry", "VER", false, "VER ", "Complete"},
                      HeaderCase{"reset", "SH", true, "SH  ", "RST"},
                      HeaderCase{"long_tag_cut_to_four", "ABCDEFG", false, "ABCD", "Complete"},
                      HeaderCase{"four_letter_tag", "LOAD", true, "LOAD", "RST"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CommandHeader, VersionInquiryFrameAsItGoesOut) {
  const CommandHeader header = BuildCommandHeader("VER", false);
  const BlockFrame frame = BuildBlockFrame(header.data(), 1, kHeaderBlockSize);
  EXPECT_EQ(frame[0], 0x01);
  EXPECT_EQ(frame[1], 0x01);
  EXPECT_EQ(frame[2], 0xFE);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), frame.begin() + 3));
  EXPECT_TRUE(std::all_of(frame.begin() + 3 + 128, frame.end() - 1,
                          [](std::uint8_t b) { return b == 0x1B; }));
  // The header is followed by 1024 - 128 = 896 padding bytes, and both parts count.
  const unsigned sum = std::accumulate(header.begin(), header.end(), 0u) + 896u * 0x1B;
  EXPECT_EQ(frame[1027], sum % 256);
}

TEST(AnswerCleaning, ControlBytesDroppedNulReadsAsSpace) {
  struct Case {
    std::uint8_t in;
    bool stored;
    char out;
  };
  // Not every control byte is dropped: 0x02 and the carriage return are kept as they are.
  const Case cases[] = {{0x01, false, 0},  {0x04, false, 0},   {0x06, false, 0},
                        {0x15, false, 0},  {0x18, false, 0},   {0x00, true, ' '},
                        {'>', true, '>'},  {0x02, true, 0x02}, {0xFF, true, '\xFF'},
                        {'\r', true, '\r'}};
  for (const Case& c : cases) {
    char out = 0;
    EXPECT_EQ(CleanAnswerByte(c.in, &out), c.stored) << int(c.in);
    if (c.stored) {
      EXPECT_EQ(out, c.out) << int(c.in);
    }
  }
}

// The incremental search finds the text at the same byte as a full search
// after every byte would, however the answer grows.
TEST(AnswerSearch, AgreesWithAFullSearchAfterEveryByte) {
  const std::string expected = "\r\n>";
  const std::string inputs[] = {"abc\r\n>", "\r\r\n\r\n>", "\r\n\r\n>>",
                                ">\r\n>",   "\r\n",        "xx\r\nx\r\n>"};
  for (const std::string& input : inputs) {
    // The search carries its position from call to call, so each input needs a fresh one.
    AnswerSearch search;
    std::string answer;
    for (std::size_t i = 0; i < input.size(); ++i) {
      answer += input[i];
      const bool full = answer.find(expected) != std::string::npos;
      ASSERT_EQ(search.Found(answer, expected), full) << input << " at " << i;
      // Nothing is checked after the first hit: "\r\n\r\n>>" stops at index 4, before its last
      // byte.
      if (full) break;
    }
  }
}

TEST(AnswerSearch, AnswerThatAlreadyHoldsTheTextIsFoundAtOnce) {
  AnswerSearch search;
  // The text lies in the middle, so a first call must look through the whole answer, not just its
  // end.
  EXPECT_TRUE(search.Found("old >>> text", ">>>"));
}

TEST(TransferProgress, ExactAndWithoutOverflow) {
  struct Case {
    std::uint32_t total, remaining, expected;
  };
  // With 3200 in total and 2048 remaining, 1152 are done: 1152 * 100 / 3200 = 36.
  const Case cases[] = {
      {128 + 3 * 1024, 2 * 1024, 36}, {128 + 3 * 1024, 1024, 68}, {128 + 3 * 1024, 0, 100},
      {50'000'000, 0, 100},  // past 42,949,672 the 32-bit product wraps
      {0xFFFFFF80u, 0x7FFFFFC0u, 50}, {0xFFFFFFFFu, 0, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransferProgress(c.total, c.remaining), c.expected) << c.total << " " << c.remaining;
  }
}

}  // namespace
