// The window tree as the terminal front-end reads it: texts in UTF-8 without
// mnemonic marks, control kinds and states, groups, the sheet's page area,
// the side picture, and the lock on closing and navigation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/term/shell_names.h"
#include "platform/ui/menu.h"
#include "tests/support/headless_front_end.h"
#include "tests/term/dialog_pages.h"
#include "tests/term/wizard_fixture.h"

namespace norvane::platform::term {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::U8;
using testing::WizardResources;
using testing::WizardSheet;

class ReaderTest : public ::testing::Test {
 protected:
  WizardResources resources_;
  WizardSheet sheet_;
  HeadlessFrontEnd ui_;
  WindowTreeReader reader_;
};

TEST_F(ReaderTest, TheWelcomePageWithItsButtonsAndPicture) {
  ui_.OnPage(testing::kWelcome, [&](HeadlessFrontEnd& u) {
    const SheetSnapshot s = reader_.Read(u.Sheet());
    EXPECT_EQ(s.pageIndex, testing::kWelcome);
    EXPECT_EQ(s.view.caption, U8(u8"テストウィザード & 1"));
    // Every page is laid out in the sheet's page area: the largest page.
    EXPECT_EQ(s.view.widthDlu, 271);
    EXPECT_EQ(s.view.heightDlu, 186);
    ASSERT_EQ(s.view.controls.size(), 2u);
    EXPECT_EQ(s.view.controls[0].text,
              U8(u8"テストウィザードへようこそ。\r\n続けるには「次へ」を押してください。"));
    EXPECT_EQ(s.view.controls[0].rect.x, 60);
    EXPECT_FALSE(s.view.controls[0].centred);
    EXPECT_TRUE(s.view.controls[1].centred);
    EXPECT_TRUE(s.view.controls[1].sunken);
    EXPECT_EQ(s.ControlWindow(1002), u.Control(1002));

    std::vector<std::string> labels;
    for (const ButtonView& b : s.view.buttons) labels.push_back(b.label);
    EXPECT_THAT(labels, ElementsAre(U8(u8"< 戻る(B)"), U8(u8"次へ(N) >"), U8(u8"完了"),
                                    U8(u8"キャンセル")));
    EXPECT_FALSE(s.view.buttons[0].enabled);  // Next alone on the first page
    EXPECT_TRUE(s.view.buttons[1].enabled);
    EXPECT_FALSE(s.view.buttons[2].visible);
    EXPECT_EQ(s.ButtonWindow(WizardButton::kCancel), u.SheetButton(IDCANCEL));

    // The picture without the empty part of the strip; what the page shows of
    // its own background is white, which is not drawn.
    ASSERT_NE(s.view.sidePicture, nullptr);
    EXPECT_EQ(s.view.sidePicture->width, 24);
    EXPECT_EQ(s.view.sidePicture->height, 48);
    EXPECT_EQ(s.view.sidePicture->At(0, 0), 0xC80000u);
    EXPECT_EQ(s.view.sidePicture->At(5, 22), kTransparentWhite);
    EXPECT_EQ(s.view.sidePicture->At(23, 47), 0x0000C8u);
    // Unchanged pixels are the same picture: the screen keeps its cells.
    EXPECT_EQ(reader_.Read(u.Sheet()).sidePicture, s.sidePicture);
    EXPECT_FALSE(IsNavigationLocked(u.Sheet()));
    u.PressNext();
  });
  ui_.OnPage(testing::kConsent, [&](HeadlessFrontEnd& u) {
    const SheetSnapshot s = reader_.Read(u.Sheet());
    ASSERT_EQ(s.view.controls.size(), 4u);
    std::vector<ControlKind> kinds;
    std::vector<bool> groups;
    for (const ControlView& c : s.view.controls) {
      kinds.push_back(c.kind);
      groups.push_back(c.groupStart);
    }
    EXPECT_THAT(kinds, ElementsAre(ControlKind::kEdit, ControlKind::kRadioButton,
                                   ControlKind::kRadioButton, ControlKind::kGroupBox));
    // The edit box opens the group of the two radio buttons, the hidden
    // group box closes it.
    EXPECT_THAT(groups, ElementsAre(true, false, false, true));
    EXPECT_FALSE(s.view.controls[3].visible);
    EXPECT_TRUE(s.view.controls[2].focused);  // the first tab stop
    EXPECT_EQ(s.view.controls[0].text.substr(0, 4), U8(u8"第1"));
    EXPECT_EQ(s.view.sidePicture, nullptr);  // this page paints none
    u.Click(1005);
  });
  ui_.Step("agreed", Always, [&](HeadlessFrontEnd& u) {
    const SheetSnapshot s = reader_.Read(u.Sheet());
    EXPECT_TRUE(s.view.controls[1].checked);
    EXPECT_FALSE(s.view.controls[2].checked);
    EXPECT_TRUE(s.view.buttons[1].enabled);
    u.PressNext();
  });
  ui_.OnPage(testing::kProgress, [&](HeadlessFrontEnd& u) {
    auto* bar = static_cast<CProgressCtrl*>(CWnd::FromHandle(u.Control(1014)));
    bar->SetRange32(0, 200);
    bar->SetPos(50);
    const SheetSnapshot s = reader_.Read(u.Sheet());
    EXPECT_EQ(s.view.controls[1].kind, ControlKind::kProgress);
    EXPECT_EQ(s.view.controls[1].position, 25);  // a quarter of the range
  });
  ui_.Step("locked", Always, [&](HeadlessFrontEnd& u) {
    EXPECT_TRUE(IsNavigationLocked(u.Sheet()));
    PostMessage(u.SheetObject()->GetActivePage()->m_hWnd, testing::WM_TEST_DONE, 0, 0);
  });
  ui_.OnPage(testing::kClosing, [](HeadlessFrontEnd&) {});
  ui_.Step("closing", Always, [&](HeadlessFrontEnd& u) {
    // Cancel and the Close item are off as on the success page, but Finish
    // is offered: that is no lock.
    EXPECT_NE(u.CloseItemState() & MF_GRAYED, 0u);
    EXPECT_FALSE(u.ButtonEnabled(IDCANCEL));
    EXPECT_FALSE(IsNavigationLocked(u.Sheet()));
    u.SheetObject()->EndDialog(0);
  });
  EXPECT_EQ(sheet_.DoModal(), 0);
  EXPECT_THAT(ui_.Failures(), IsEmpty());
  EXPECT_FALSE(IsNavigationLocked(nullptr));
}

TEST(SidePicture, NothingPaintedInTheStripIsNoPicture) {
  Surface page(120, 30, RGB(240, 240, 240));
  page.SetPixel(100, 10, RGB(0, 0, 0));  // beyond the strip: a control's part
  EXPECT_FALSE(SidePictureOf(page, RGB(240, 240, 240)).has_value());
  page.SetPixel(3, 4, RGB(1, 2, 3));
  const std::optional<PixelSurface> picture = SidePictureOf(page, RGB(240, 240, 240));
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 4);
  EXPECT_EQ(picture->height, 5);
  EXPECT_EQ(picture->At(3, 4), 0x010203u);
  EXPECT_EQ(picture->At(0, 0), kTransparentWhite);
  // The animation's frame, whole, with the face colour left to the terminal.
  const PixelSurface frame = PixelsOf(page, RGB(240, 240, 240));
  EXPECT_EQ(frame.width, 120);
  EXPECT_EQ(frame.At(100, 10), 0x000000u);
  EXPECT_EQ(frame.At(50, 20), kTransparentWhite);
}

// A page is searched again for its picture only when its strip has changed:
// a control beside it that repaints (the animation, the bar) is no reason.
TEST(SidePicture, OnlyTheStripDecidesWhetherThePictureIsTheSame) {
  const Surface page(120, 30, RGB(240, 240, 240));
  Surface beside = page;
  beside.SetPixel(100, 10, RGB(0, 0, 0));
  Surface inStrip = page;
  inStrip.SetPixel(3, 29, RGB(1, 2, 3));
  EXPECT_TRUE(shell::SameSideStrip(page, page));
  EXPECT_TRUE(shell::SameSideStrip(page, beside));
  EXPECT_FALSE(shell::SameSideStrip(page, inStrip));
  EXPECT_FALSE(shell::SameSideStrip(page, Surface(120, 31, RGB(240, 240, 240))));
  EXPECT_FALSE(shell::SameSideStrip(page, Surface(121, 30, RGB(240, 240, 240))));
}

TEST(Mnemonics, TheMarkIsDroppedAndADoubledOneKept) {
  EXPECT_EQ(WithoutMnemonic("&Next >"), "Next >");
  EXPECT_EQ(WithoutMnemonic("Save && go"), "Save & go");
  EXPECT_EQ(WithoutMnemonic("end&"), "end");
  EXPECT_EQ(WithoutMnemonic(""), "");
}

}  // namespace
}  // namespace norvane::platform::term
