// Reading version texts, ordering them and their display form.
#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <string>

#include "package/version_info.h"

namespace {

using norvane::package::MODEL_MARK;
using norvane::package::VersionInfo;

// One text and the fields it must give. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct ParseCase {
  const char* name;
  const char* text;
  int version, revision, release, model;
  // Prints the case by its name; otherwise gtest would have to show the struct's raw bytes in its
  // messages.
  friend std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

// Without "Release" or "$Change" the three numbers stay 0, while the model mark is found
// independently of them. A sign counts when it touches the digits, so "- 7" gives 0. Numbers
// beyond the range of int are clamped: 2147483648 becomes INT_MAX.
TEST_P(Parse, ReadsTheFields) {
  const ParseCase& c = GetParam();
  const VersionInfo info(c.text);
  EXPECT_EQ(info.GetVersion(), c.version);
  EXPECT_EQ(info.GetRevision(), c.revision);
  EXPECT_EQ(info.GetRelease(), c.release);
  EXPECT_EQ(info.GetModel(), c.model);
}

// The source is UTF-8; the texts are compiled into code page 932, so "ォ" is
// the bytes 0x83 0x48 and "ォV82TL" holds "HV82TL" from its second byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Parse,
    ::testing::Values(
        ParseCase{"Empty", "", 0, 0, 0, 0}, ParseCase{"ModelOnly", "HV82TL", 0, 0, 0, MODEL_MARK},
        ParseCase{"Full", "HV82TL Version 2 Revision 15 Release 3 $Change: 4711 $", 2, 15, 3,
                  MODEL_MARK},
        ParseCase{"NoModel", "Version 2 Revision 15 Release 3 $Change: 4711 $", 2, 15, 3, 0},
        ParseCase{"ModelAfterChange", "Version 1 Revision 2 Release 3 $Change HV82TL", 1, 2, 3,
                  MODEL_MARK},
        ParseCase{"ChangeMissing", "HV82TL Version 1 Revision 2 Release 3", 0, 0, 0, MODEL_MARK},
        ParseCase{"ReleaseMissing", "Version 1 Revision 2 $Change", 0, 0, 0, 0},
        ParseCase{"RevisionBeforeVersion", "Revision 5 Version 2 Release 7 $Change", 0, 5, 7, 0},
        ParseCase{"KeywordTwiceTakesTheFirst", "Version 1 Version 9 Revision 2 Release 3 $Change",
                  1, 2, 3, 0},
        ParseCase{"ColonBeforeNumber", "Version: 2 Revision 15 Release 3 $Change", 0, 15, 3, 0},
        ParseCase{"LetterBeforeNumber", "Version v2 Revision 15 Release 3 $Change", 0, 15, 3, 0},
        ParseCase{"Negative", "Version -2 Revision 5 Release -0 $Change", -2, 5, 0, 0},
        ParseCase{"PlusSign", "Version +7 Revision 8 Release 9 $Change", 7, 8, 9, 0},
        ParseCase{"SignThenSpace", "Version - 7 Revision 8 Release 9 $Change", 0, 8, 9, 0},
        ParseCase{"Fraction", "Version 1.23 Revision 4 Release 5 $Change", 1, 4, 5, 0},
        ParseCase{"AllWhiteSpace", "Version\t\n\v\f\r 8 Revision 9 Release 10 $Change", 8, 9, 10,
                  0},
        ParseCase{"NoSpaces", "Version2Revision15Release3$Change", 2, 15, 3, 0},
        ParseCase{"CaseMatters", "version 2 revision 15 release 3 $change hv82tl", 0, 0, 0, 0},
        ParseCase{"LimitsKept", "Version 2147483647 Revision -2147483648 Release 0 $Change",
                  INT_MAX, INT_MIN, 0, 0},
        ParseCase{"BeyondLimitsClamped",
                  "Version 2147483648 Revision -99999999999999999999 Release 99999999999 $Change",
                  INT_MAX, INT_MIN, INT_MAX, 0},
        ParseCase{"ModelInsideADoubleByteCharacter",
                  "ォV82TL Version 1 Revision 2 Release 3 $Change", 1, 2, 3, 0},
        ParseCase{"ModelAfterADoubleByteCharacter", "電話機HV82TL", 0, 0, 0, MODEL_MARK},
        ParseCase{"KeywordInsideADoubleByteCharacter", "\x83Version 1 Revision 2 Release 3 $Change",
                  0, 0, 0, 0},
        ParseCase{"JapaneseAround",
                  "バージョン Version 3 リビジョン Revision 4 Release 5 $Change ォV82TL", 3, 4, 5,
                  0},
        ParseCase{"LeadByteAtTheEnd", "HV82TL Version 1 Revision 2 Release 3 $Change\x83", 1, 2, 3,
                  MODEL_MARK}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(VersionInfoTest, ParseOverwritesEveryField) {
  VersionInfo info("HV82TL Version 2 Revision 15 Release 3 $Change");
  // This text has no "$Change", so its numbers do not count. A result of 1 would mean it was half
  // accepted, and a 2 that the earlier value was left standing.
  info.Parse("Version 1 Revision 1 Release 1");
  EXPECT_EQ(info.GetVersion(), 0);
  EXPECT_EQ(info.GetModel(), 0);
  info.Parse(nullptr);
  // A null text gives the same three numbers as a default-constructed object. Compare does not
  // look at the model, so this says nothing about that field.
  EXPECT_EQ(info.Compare(VersionInfo()), 0);
}

struct CompareCase {
  const char* a;
  const char* b;
  // The expected sign of a.Compare(b): -1, 0 or 1.
  int sign;
  friend std::ostream& operator<<(std::ostream& os, const CompareCase& c) {
    return os << c.a << " / " << c.b;
  }
};

class Compare : public ::testing::TestWithParam<CompareCase> {};

// The pairs include 2147483647 against -2147483648. Their difference, 4294967295, does not fit in
// an int, so a Compare that simply subtracted would fail here.
TEST_P(Compare, OrdersByVersionRevisionRelease) {
  const CompareCase& c = GetParam();
  const VersionInfo a(c.a), b(c.b);
  // Reduces a result to -1, 0 or 1, because the size of what Compare returns is not part of the
  // check.
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  EXPECT_EQ(sign(a.Compare(b)), c.sign) << c.a << " / " << c.b;
  // Swapping the two must turn the sign round, and equal versions must stay at 0.
  EXPECT_EQ(sign(b.Compare(a)), -c.sign) << c.b << " / " << c.a;
}

// Turns its arguments into text as written, without evaluating them, so V(007, 010, 1) keeps the
// leading zeros. Neighbouring literals join, which lets a case add a model before it or a change
// number after it.
#define V(v, r, l) "Version " #v " Revision " #r " Release " #l " $Change"

// An earlier field outweighs later ones, so 3.0.0 beats 2.99.99. Fields compare as numbers, so
// revision 10 beats 9. The model and the change number make no difference.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Compare,
    ::testing::Values(CompareCase{V(2, 15, 3), V(2, 15, 3), 0},
                      CompareCase{"HV82TL " V(2, 15, 3) ": 1 $", V(2, 15, 3) ": 2 $", 0},
                      CompareCase{V(3, 0, 0), V(2, 99, 99), 1},
                      CompareCase{V(2, 10, 0), V(2, 9, 0), 1},
                      CompareCase{V(2, 15, 4), V(2, 15, 3), 1},
                      CompareCase{V(-1, 0, 0), V(0, 0, 0), -1},
                      CompareCase{V(2147483647, 0, 0), V(-2147483648, 0, 0), 1},
                      CompareCase{V(0, 2147483647, 0), V(0, -1, 0), 1},
                      CompareCase{V(0, 0, -2147483648), V(0, 0, 2147483647), -1}));

TEST(VersionInfoTest, DisplayFormShowsVersionAndRevision) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Releases 3 and 9 both show as "2-15". "010" is read as decimal and shows as 10, not 8. The
  // hyphen is also the separator, so version -2 with revision 5 gives "-2-5".
  for (const Case& c : {Case{V(2, 15, 3), "2-15"}, Case{V(2, 15, 9), "2-15"},
                        Case{V(-2, 5, 0), "-2-5"}, Case{"", "0-0"}, Case{V(007, 010, 1), "7-10"},
                        Case{V(-2147483648, 2147483647, 0), "-2147483648-2147483647"}}) {
    // Starts with old text in the string to show that the result replaces it and is not appended.
    std::string shown = "previous contents";
    VersionInfo(c.text).GetDisplayText(shown);
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

#undef V

}  // namespace
