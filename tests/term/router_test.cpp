// What keys, clicks and stop requests do to the wizard on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/input_router.h"
#include "platform/win/messages.h"
#include "tests/term/dialog_pages.h"
#include "tests/term/input_events.h"

namespace norvane::platform::term {
namespace {

using namespace testing;  // Key, Char and their modifiers (tests/term/input_events.h)

class RecordingActions : public UiActions {
 public:
  void Key(int vk, bool shift, bool ctrl, bool alt) override {
    log.push_back("key " + std::to_string(vk) + (shift ? " shift" : "") + (ctrl ? " ctrl" : "") +
                  (alt ? " alt" : ""));
  }
  void ClickControl(int id) override { log.push_back("control " + std::to_string(id)); }
  void ScrollText(int id, int pages) override {
    log.push_back("scroll " + std::to_string(id) + " " + std::to_string(pages));
  }
  void ClickButton(WizardButton b) override {
    log.push_back("button " + std::to_string(static_cast<int>(b)));
  }
  void Cancel() override { log.push_back("cancel"); }
  void CloseNow() override { log.push_back("close"); }
  std::vector<std::string> log;
};

InputEvent Click(const CellRect& r, bool press = true) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.column = r.column + r.width / 2;
  e.row = r.row;
  e.press = press;
  return e;
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = testing::AllPages()[1];    // the consent page
    view_.buttons[1].enabled = false;  // Next stays off until the user agrees
    layout_ = LayoutSheet(view_, 80, 24);
  }
  std::vector<std::string> Route(const InputEvent& e) {
    RecordingActions actions;
    RoutePageInput(e, view_, layout_, actions);
    return actions.log;
  }
  PageView view_;
  SheetLayout layout_;
};

TEST_F(RouterTest, KeysGoToTheSheet) {
  EXPECT_EQ(Route(Key(VK_TAB, kShift)), std::vector<std::string>{"key 9 shift"});
  EXPECT_EQ(Route(Key(VK_ESCAPE)), std::vector<std::string>{"key 27"});
  EXPECT_EQ(Route(Key(VK_UP)), std::vector<std::string>{"key 38"});  // nothing focused
  EXPECT_EQ(Route(Char(' ')), std::vector<std::string>{"key 32"});
  EXPECT_TRUE(Route(Char('x')).empty());  // no text is typed into this wizard
}

TEST_F(RouterTest, PageKeysScrollTheAgreementWhereverTheFocusIs) {
  EXPECT_EQ(Route(Key(VK_NEXT)), std::vector<std::string>{"scroll 1007 1"});
  view_.controls[2].focused = true;
  EXPECT_EQ(Route(Key(VK_PRIOR)), std::vector<std::string>{"scroll 1007 -1"});
  EXPECT_EQ(Route(Key(VK_NEXT, kShift)), std::vector<std::string>{"key 34 shift"});
  PageView start = testing::AllPages()[0];
  RecordingActions actions;
  RoutePageInput(Key(VK_NEXT), start, LayoutSheet(start, 80, 24), actions);
  EXPECT_EQ(actions.log, std::vector<std::string>{"key 34"});  // no edit box there
}

TEST_F(RouterTest, ArrowsMoveWithinTheRadioGroup) {
  view_.controls[0].groupStart = true;  // the edit box opens the group
  view_.controls[3].groupStart = true;  // the hidden group box closes it
  view_.controls[2].focused = true;     // "同意しない", the first tab stop
  EXPECT_EQ(Route(Key(VK_UP)), std::vector<std::string>{"control 1005"});
  EXPECT_EQ(Route(Key(VK_RIGHT)), std::vector<std::string>{"control 1005"});  // wraps round
  view_.controls[2].focused = false;
  view_.controls[1].focused = true;
  EXPECT_EQ(Route(Key(VK_DOWN)), std::vector<std::string>{"control 1006"});
  view_.controls[2].enabled = false;  // nothing to move to: the key goes on as it is
  EXPECT_EQ(Route(Key(VK_DOWN)), std::vector<std::string>{"key 40"});
  view_.controls[2].enabled = true;
  view_.controls[2].groupStart = true;  // a group of its own
  EXPECT_EQ(Route(Key(VK_DOWN)), std::vector<std::string>{"key 40"});
}

TEST_F(RouterTest, AltShortcutsPressTheirButtons) {
  EXPECT_EQ(Route(Char('b', kAlt)), std::vector<std::string>{"button 0"});
  // Disabled on screen: the press still goes, for the sheet to refuse if the
  // button is still disabled when it arrives (the screen may be a frame behind).
  EXPECT_EQ(Route(Char('N', kAlt)), std::vector<std::string>{"button 1"});
  EXPECT_TRUE(Route(Char('x', kAlt)).empty());
}

TEST_F(RouterTest, ClicksPressWhatIsUnderThem) {
  EXPECT_EQ(Route(Click(layout_.controls[2].rect)), std::vector<std::string>{"control 1006"});
  EXPECT_TRUE(Route(Click(layout_.controls[2].rect, false)).empty());  // the release
  EXPECT_EQ(Route(Click(layout_.buttons[2].rect)), std::vector<std::string>{"button 3"});
  EXPECT_EQ(Route(Click(layout_.buttons[1].rect)), std::vector<std::string>{"button 1"});
  EXPECT_TRUE(Route(Click({0, 0, 1, 1})).empty());  // the caption
}

TEST(MessageBoxRouting, KeysAndClicksAnswerTheBox) {
  PageView view = testing::AllPages()[0];
  view.messageBox = MessageBoxView{"q", "q?", {"Yes(Y)", "No(N)"}, 0, ""};
  const SheetLayout layout = LayoutSheet(view, 80, 24);
  MessageBoxInput box{2, 0, 1, {'Y', 'N'}};
  EXPECT_EQ(RouteMessageBoxInput(Key(VK_RETURN), layout, box), 0);
  EXPECT_EQ(RouteMessageBoxInput(Key(VK_RIGHT), layout, box), std::nullopt);
  EXPECT_EQ(box.focused, 1);
  EXPECT_EQ(RouteMessageBoxInput(Char(' '), layout, box), 1);
  EXPECT_EQ(RouteMessageBoxInput(Key(VK_ESCAPE), layout, box), 1);
  EXPECT_EQ(RouteMessageBoxInput(Char('y'), layout, box), 0);
  EXPECT_EQ(RouteMessageBoxInput(Click(layout.messageBox.buttons[1]), layout, box), 1);
  MessageBoxInput ok{1, 0, -1, {0}};
  EXPECT_EQ(RouteMessageBoxInput(Key(VK_ESCAPE), layout, ok), std::nullopt);
}

TEST(StopRouting, InterruptIsCancelTerminationAndHangupClose) {
  RecordingActions actions;
  RouteStop(StopRequest::kInterrupt, actions);
  RouteStop(StopRequest::kTerminate, actions);
  RouteStop(StopRequest::kHangup, actions);
  RouteStop(StopRequest::kNone, actions);
  EXPECT_EQ(actions.log, (std::vector<std::string>{"cancel", "close", "close"}));
}

}  // namespace
}  // namespace norvane::platform::term
