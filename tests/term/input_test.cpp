// Decoding the terminal's bytes, and the keys held while the program starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/input_parser.h"
#include "platform/term/startup_keys.h"
#include "platform/win/win.h"
#include "tests/term/input_events.h"

namespace norvane::platform::term {
namespace {

using namespace testing;  // Key, Char and their modifiers (tests/term/input_events.h)

// Coordinates are zero-based, while the terminal's mouse reports count from 1: the report "12;5"
// is expected as Mouse(11, 4, ...).
InputEvent Mouse(int column, int row, bool press) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.column = column;
  e.row = row;
  e.press = press;
  return e;
}

// Decodes one complete input with a parser of its own, so nothing pending carries over between
// cases. The final Flush matters for input that ends in a bare escape: Feed holds that byte back,
// as more may follow, and only Flush turns it into an event.
std::vector<InputEvent> Decode(const std::string& bytes) {
  InputParser parser;
  std::vector<InputEvent> events;
  parser.Feed(bytes, events);
  parser.Flush(events);
  return events;
}

struct DecodeCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and made of
  // letters, digits and underscores.
  const char* name;
  std::string bytes;
  std::vector<InputEvent> events;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Compares whole sequences, so a surplus event, a missing one or a change of order fails too.
TEST_P(DecodeTest, Events) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().events);
}

// In the xterm sequences the modifier parameter is 1 plus a bit sum (shift 1, alt 2, ctrl 4):
// "1;6D" gives 6 - 1 = 5, which is Ctrl and Shift with Left. Control bytes come back as their
// letter by adding 0x40, so 0x03 is 'C' and 0x1c is the backslash. Some literals are split because
// a hex escape takes in every hex digit after it: "\x1b" directly followed by b would be read as a
// single escape.
INSTANTIATE_TEST_SUITE_P(
    Xterm, DecodeTest,
    ::testing::Values(
        DecodeCase{"tab", "\t", {Key(VK_TAB)}},
        DecodeCase{"shift_tab", "\x1b[Z", {Key(VK_TAB, kShift)}},
        DecodeCase{"enter", "\r", {Key(VK_RETURN)}}, DecodeCase{"space", " ", {Char(' ')}},
        DecodeCase{"arrows",
                   "\x1b[A\x1b[B\x1bOC\x1b[D",
                   {Key(VK_UP), Key(VK_DOWN), Key(VK_RIGHT), Key(VK_LEFT)}},
        DecodeCase{"page_up_down", "\x1b[5~\x1b[6~", {Key(VK_PRIOR), Key(VK_NEXT)}},
        DecodeCase{"ctrl_shift_left", "\x1b[1;6D", {Key(VK_LEFT, kCtrl | kShift)}},
        DecodeCase{"ctrl_shift_f5", "\x1b[15;6~", {Key(VK_F5, kCtrl | kShift)}},
        DecodeCase{"ctrl_left", "\x1b[1;5D", {Key(VK_LEFT, kCtrl)}},
        DecodeCase{"shift_f5", "\x1b[15;2~", {Key(VK_F5, kShift)}},
        DecodeCase{"f1_and_f4", "\x1bOP\x1b[1;5S", {Key(kKeyF1), Key(VK_F4, kCtrl)}},
        DecodeCase{"alt_b_alt_n",
                   "\x1b"
                   "b\x1bN",
                   {Char('b', kAlt), Char('N', kAlt)}},
        DecodeCase{"lone_escape", "\x1b", {Key(VK_ESCAPE)}},
        DecodeCase{"escape_twice", "\x1b\x1b", {Key(VK_ESCAPE), Key(VK_ESCAPE)}},
        DecodeCase{"ctrl_c_backslash_z",
                   "\x03\x1c\x1a",
                   {Char('C', kCtrl), Char('\\', kCtrl), Char('Z', kCtrl)}},
        DecodeCase{"utf8_text", "\xe3\x81\x82y", {Char(0x3042), Char('y')}},
        DecodeCase{"mouse_press_release",
                   "\x1b[<0;12;5M\x1b[<0;12;5m",
                   {Mouse(11, 4, true), Mouse(11, 4, false)}},
        DecodeCase{"mouse_other_buttons_ignored", "\x1b[<2;1;1M\x1b[<64;1;1M\x1b[<32;3;3M", {}},
        DecodeCase{"unknown_sequences_dropped",
                   "\x1b[99~\x1b[?1;2c"
                   "a",
                   {Char('a')}},
        DecodeCase{"garbage_bytes_dropped",
                   "\xff\x80"
                   "b",
                   {Char('b')}}),
    [](const ::testing::TestParamInfo<DecodeCase>& test) { return std::string(test.param.name); });

TEST(InputParser, SequencesSplitAcrossReadsAreWhole) {
  InputParser parser;
  std::vector<InputEvent> events;
  const std::string bytes = "\x1b[15;6~\x1b[<0;3;4M\xe3\x81\x82";
  // One byte per Feed puts a read boundary at every possible place, inside the escape sequences
  // and inside the three-byte UTF-8 character alike.
  for (char b : bytes) parser.Feed(std::string(1, b), events);
  EXPECT_EQ(events,
            (std::vector<InputEvent>{Key(VK_F5, kCtrl | kShift), Mouse(2, 3, true), Char(0x3042)}));
  // There is no Flush here, so each event had to come out on its own last byte with nothing left
  // waiting.
  EXPECT_FALSE(parser.HasPending());
}

TEST(InputParser, EscapeWaitsForTheQuietMoment) {
  InputParser parser;
  std::vector<InputEvent> events;
  parser.Feed("\x1b", events);
  EXPECT_TRUE(events.empty());  // it may be the start of a sequence
  parser.Flush(events);
  EXPECT_EQ(events, std::vector<InputEvent>{Key(VK_ESCAPE)});
}

// What the wizard reads when its window is initialised: the version check is
// skipped when Ctrl, Shift and Left are held; the trace log is on when Ctrl,
// Shift and F5 are held.
struct StartupCase {
  const char* name;
  // The terminal's bytes that arrive before the wizard appears.
  std::string typed;
  bool skip;
  bool trace;
};

class StartupTest : public ::testing::TestWithParam<StartupCase> {
 protected:
  // The source installed by the test captures a StartupKeys local to the test body, which is gone
  // by now. Clearing it here, which happens after a failed test too, keeps later key queries from
  // reaching a dead object.
  void TearDown() override { SetKeyStateSource(nullptr); }
};

// Follows the whole path: bytes are parsed to events, recorded in order, then read back through
// GetAsyncKeyState as the wizard would ask for them.
TEST_P(StartupTest, Combinations) {
  StartupKeys keys;
  InputParser parser;
  std::vector<InputEvent> events;
  parser.Feed(GetParam().typed, events);
  parser.Flush(events);
  for (const InputEvent& e : events) keys.Record(e);
  SetKeyStateSource([&keys](int vk) { return keys.IsHeld(vk); });
  // The high bit of GetAsyncKeyState's result means that the key is down.
  const auto held = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; };
  const bool ctrl = held(VK_CONTROL);
  const bool shift = held(VK_SHIFT);
  EXPECT_EQ(ctrl && shift && held(VK_LEFT), GetParam().skip);
  EXPECT_EQ(ctrl && shift && held(VK_F5), GetParam().trace);
  keys.Close();  // the wizard has appeared
  EXPECT_FALSE(held(VK_CONTROL) || held(VK_SHIFT) || held(VK_LEFT) || held(VK_F5));
}

// A terminal reports no key releases, so "held" is worked out from the presses. In "both", two
// presses that each carry Ctrl and Shift count together. In "ctrl_left_then_shift_f5" the
// modifiers come from different presses and must not add up to a combination, and a plain key
// typed afterwards cancels one already seen.
INSTANTIATE_TEST_SUITE_P(
    Keys, StartupTest,
    ::testing::Values(StartupCase{"nothing", "", false, false},
                      StartupCase{"ctrl_shift_left", "\x1b[1;6D", true, false},
                      StartupCase{"ctrl_shift_f5", "\x1b[15;6~", false, true},
                      StartupCase{"both", "\x1b[1;6D\x1b[15;6~", true, true},
                      StartupCase{"ctrl_left", "\x1b[1;5D", false, false},
                      StartupCase{"shift_left", "\x1b[1;2D", false, false},
                      StartupCase{"ctrl_f5", "\x1b[15;5~", false, false},
                      StartupCase{"shift_f5", "\x1b[15;2~", false, false},
                      StartupCase{"ctrl_left_then_shift_f5", "\x1b[1;5D\x1b[15;2~", false, false},
                      StartupCase{"plain_left_and_f5", "\x1b[D\x1b[15~", false, false},
                      StartupCase{"combination_then_a_plain_key",
                                  "\x1b[1;6D"
                                  "a",
                                  false, false}),
    [](const ::testing::TestParamInfo<StartupCase>& test) { return std::string(test.param.name); });

// Here Close comes before Record; the parameterised test above covers the opposite order, where
// Close drops keys already recorded.
TEST(StartupKeys, KeysTypedAfterTheWizardAppearedCountForNothing) {
  StartupKeys keys;
  keys.Close();
  keys.Record(Key(VK_LEFT, kCtrl | kShift));
  EXPECT_FALSE(keys.IsHeld(VK_LEFT));
  EXPECT_FALSE(keys.IsHeld(VK_CONTROL));
}

}  // namespace
}  // namespace norvane::platform::term
