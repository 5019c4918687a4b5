// Shift_JIS to UTF-8, display widths and the wrapping of Japanese text.
#include <gtest/gtest.h>

#include <string>

#include "platform/term/display_width.h"
#include "platform/term/shell_names.h"
#include "platform/term/text_wrap.h"
#include "tests/term/dialog_pages.h"

namespace norvane::platform::term {
namespace {

using testing::U8;

TEST(ShiftJis, ConvertsTheSystemsLiteralsToUtf8) {
  // The system's own literals are code page 932 in this build.
  EXPECT_EQ(ShiftJisToUtf8("バージョンアップツール"), U8(u8"バージョンアップツール"));
  EXPECT_EQ(ShiftJisToUtf8("Port検索中"), U8(u8"Port検索中"));
  EXPECT_EQ(ShiftJisToUtf8("\r\n"), "\r\n");
}

TEST(ShiftJis, UsesCodePage932NotPlainShiftJis) {
  // 0x8160 is U+FF5E (fullwidth tilde) in code page 932; 0x8740 (circled one)
  // exists only in code page 932; 0xB1 is half-width katakana A.
  EXPECT_EQ(ShiftJisToUtf8("\x81\x60"), U8(u8"\uFF5E"));
  EXPECT_EQ(ShiftJisToUtf8("\x87\x40"), U8(u8"①"));
  EXPECT_EQ(ShiftJisToUtf8("\xB1"), U8(u8"ｱ"));
}

TEST(ShiftJis, MarksDamagedBytesAndGoesOn) {
  EXPECT_EQ(ShiftJisToUtf8("A\x81"), U8(u8"A\uFFFD"));  // lead byte at the end
  EXPECT_EQ(ShiftJisToUtf8("\xA0"
                           "B"),
            U8(u8"\uFFFDB"));  // not a character
  EXPECT_EQ(ShiftJisToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(DisplayWidth, CountsWideCharactersTwice) {
  EXPECT_EQ(DisplayWidth(U8(u8"HV82TL")), 6);
  EXPECT_EQ(DisplayWidth(U8(u8"同意する")), 8);
  EXPECT_EQ(DisplayWidth(U8(u8"ｱｲｳ")), 3);   // half-width katakana
  EXPECT_EQ(DisplayWidth(U8(u8"１．")), 4);  // full-width digits and stop
  EXPECT_EQ(DisplayWidth("\xE3\x81"), 2);    // each damaged byte shows as U+FFFD
  EXPECT_EQ(FitToWidth(U8(u8"あいう"), 5), U8(u8"あい"));
}

struct WrapCase {
  const char* name;
  const char8_t* text;
  int columns;
  std::vector<const char8_t*> lines;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, Lines) {
  const WrapCase& c = GetParam();
  std::vector<std::string> expected;
  for (const char8_t* line : c.lines) expected.push_back(U8(line));
  EXPECT_EQ(WrapText(U8(c.text), c.columns), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        WrapCase{"fits", u8"同意する", 8, {u8"同意する"}},
        WrapCase{"breaks_between_wide_characters", u8"あいうえおか", 6, {u8"あいう", u8"えおか"}},
        // "、" would start the second line: "お" goes down with it.
        WrapCase{
            "comma_never_starts_a_line", u8"あいうえお、かき", 10, {u8"あいうえ", u8"お、かき"}},
        WrapCase{"full_stop_never_starts_a_line", u8"あいう。", 6, {u8"あい", u8"う。"}},
        WrapCase{"opening_bracket_never_ends_a_line", u8"あいう「え", 8, {u8"あいう", u8"「え"}},
        WrapCase{"latin_words_stay_whole", u8"はOpera(WEB)", 10, {u8"は", u8"Opera(WEB)"}},
        WrapCase{"a_word_longer_than_a_line_is_cut", u8"ABCDEFGH", 3, {u8"ABC", u8"DEF", u8"GH"}},
        WrapCase{"spaces_at_a_break_are_dropped", u8"one two three", 7, {u8"one two", u8"three"}},
        WrapCase{"line_ends_of_every_kind", u8"a\r\nb\nc\rd\r\n", 5, {u8"a", u8"b", u8"c", u8"d"}},
        WrapCase{"empty_lines_stay", u8"a\r\n\r\nb", 5, {u8"a", u8"", u8"b"}},
        WrapCase{"a_wide_character_in_one_column", u8"あい", 1, {u8"あ", u8"い"}}),
    [](const ::testing::TestParamInfo<WrapCase>& test) { return std::string(test.param.name); });

// Every text of every page, at the widths the layout may give it: nothing is
// lost, no line is too wide, none starts with a closing mark.
TEST(Wrap, PageTextsKeepEveryCharacterAndTheLineRules) {
  for (const PageView& page : testing::AllPages()) {
    for (const ControlView& control : page.controls) {
      if (control.kind != ControlKind::kStatic) continue;
      std::string flat;
      for (char ch : control.text) {
        if (ch != '\r' && ch != '\n') flat += ch;
      }
      for (int columns : {8, 20, 37, 52}) {
        std::string joined;
        for (const std::string& line : WrapText(control.text, columns)) {
          EXPECT_LE(DisplayWidth(line), columns) << line;
          const auto glyphs = SplitGlyphs(line);
          if (!glyphs.empty()) {
            EXPECT_FALSE(IsLineStartForbidden(glyphs.front().code)) << line;
          }
          joined += line;
        }
        EXPECT_EQ(joined, flat) << "at " << columns << " columns";
      }
    }
  }
}

}  // namespace
}  // namespace norvane::platform::term
