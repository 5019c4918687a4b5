// The sheet on terminals of every size: at the natural scale a dialog unit is
// a quarter column and an eighth of a row; at 80 × 24 every page is whole.
#include <gtest/gtest.h>

#include "platform/term/cell_grid.h"
#include "platform/term/display_width.h"
#include "platform/term/layout.h"
#include "platform/term/painter.h"
#include "tests/term/dialog_pages.h"
#include "tests/term/screen_checks.h"

namespace norvane::platform::term {
namespace {

using testing::AllPages;
using testing::ExpectWholeOnScreen;
using testing::Inside;
using testing::ScreenText;
using testing::U8;

TEST(Layout, NaturalScaleOnALargeTerminal) {
  const PageView page = AllPages()[4];  // the confirm page, 271 × 187
  const SheetLayout layout = LayoutSheet(page, 120, 40);
  EXPECT_TRUE(layout.framed);
  EXPECT_TRUE(layout.complete);
  EXPECT_EQ(layout.page.width, 68);   // 271 / 4, rounded up
  EXPECT_EQ(layout.page.height, 24);  // 187 / 8, rounded up
  for (const ControlPlace& p : layout.controls) {
    const DluRect& r = page.controls[p.index].rect;
    EXPECT_EQ(p.rect.column - layout.page.column, (r.x + 2) / 4) << page.controls[p.index].text;
    EXPECT_EQ(p.rect.row - layout.page.row, (r.y + 4) / 8) << page.controls[p.index].text;
  }
}

class EveryPage : public ::testing::TestWithParam<std::pair<int, int>> {};

// Every control and every wizard button is on screen, inside the page, whole
// (every line of its text), and apart from the others.
TEST_P(EveryPage, ControlsAndButtonsAreOnScreen) {
  const auto [columns, rows] = GetParam();
  int index = 0;
  for (const PageView& page : AllPages()) {
    SCOPED_TRACE("page " + std::to_string(index++));
    ExpectWholeOnScreen(page, columns, rows);
    EXPECT_EQ(LayoutSheet(page, columns, rows).buttons.size(), page.buttons.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryPage,
                         ::testing::Values(std::make_pair(80, 24), std::make_pair(100, 40),
                                           std::make_pair(72, 22)));

TEST(Painter, PageTextsAndButtonsAppearAt80x24) {
  std::vector<PageView> pages = AllPages();
  PixelSurface picture{81, 279, std::vector<std::uint32_t>(81 * 279, 0x2050A0)};
  for (PageView& page : pages) {
    page.sidePicture = &picture;
    const SheetLayout layout = LayoutSheet(page, 80, 24);
    CellGrid grid(80, 24);
    PaintSheet(page, layout, RenderHalfBlocks(picture, layout.picture.width, layout.picture.height),
               grid);
    const std::string screen = ScreenText(grid);
    EXPECT_NE(screen.find(page.caption), std::string::npos);
    for (const ButtonView& b : page.buttons) EXPECT_NE(screen.find(b.label), std::string::npos);
    for (const ControlPlace& p : layout.controls) {
      for (const std::string& line : p.lines) {
        if (page.controls[p.index].kind == ControlKind::kStatic && !line.empty()) {
          EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
        }
      }
    }
    // The picture is drawn in colour in the strip at the left of the page.
    const Cell& cell = grid.At(layout.picture.column, layout.picture.row);
    const std::string upperHalf = U8(u8"\u2580");
    EXPECT_EQ(cell.glyph, upperHalf);
    EXPECT_TRUE(cell.style.fg.set && cell.style.bg.set);
  }
}

TEST(Painter, StatesOfControlsAndButtons) {
  PageView page = AllPages()[1];  // the consent page
  page.controls[1].checked = true;
  page.controls[2].focused = true;
  page.buttons[1].enabled = false;
  const SheetLayout layout = LayoutSheet(page, 80, 24);
  CellGrid grid(80, 24);
  PaintSheet(page, layout, {}, grid);
  const std::string screen = ScreenText(grid);
  EXPECT_NE(screen.find(U8(u8"(*) 同意する")), std::string::npos);
  EXPECT_NE(screen.find(U8(u8"( ) 同意しない")), std::string::npos);
  const ControlPlace& refuse = layout.controls[2];
  EXPECT_TRUE(grid.At(refuse.rect.column + 4, refuse.rect.row).style.reverse);
  const ButtonPlace& next = layout.buttons[1];
  EXPECT_TRUE(grid.At(next.rect.column, next.rect.row).style.dim);
}

TEST(Painter, EditBoxScrollsByLine) {
  PageView page = AllPages()[1];
  const SheetLayout first = LayoutSheet(page, 80, 24);
  page.controls[0].firstLine = 5;
  CellGrid grid(80, 24);
  PaintSheet(page, first, {}, grid);
  const ControlPlace& edit = first.controls[0];
  const std::string top = grid.RowText(edit.rect.row + 1);
  EXPECT_NE(top.find(edit.lines[5]), std::string::npos);
}

TEST(Painter, ProgressBarFillsByPosition) {
  PageView page = AllPages()[5];
  page.controls[3].position = 50;
  const SheetLayout layout = LayoutSheet(page, 80, 24);
  CellGrid grid(80, 24);
  PaintSheet(page, layout, {}, grid);
  const ControlPlace& bar = layout.controls[3];
  int filled = 0;
  for (int x = 0; x < bar.rect.width; ++x) {
    filled += grid.At(bar.rect.column + x, bar.rect.row).glyph == U8(u8"\u2588");
  }
  EXPECT_EQ(filled, bar.rect.width / 2);
}

TEST(Painter, MessageBoxOverThePage) {
  PageView page = AllPages()[0];
  page.messageBox = MessageBoxView{U8(u8"終了確認"),
                                   U8(u8"バージョンアップを中断しますか？"),
                                   {U8(u8"はい(Y)"), U8(u8"いいえ(N)")},
                                   0,
                                   "(?)"};
  const SheetLayout layout = LayoutSheet(page, 80, 24);
  CellGrid grid(80, 24);
  PaintSheet(page, layout, {}, grid);
  const std::string screen = ScreenText(grid);
  // The question mark stands left of the question, which keeps clear of it.
  EXPECT_NE(screen.find(U8(u8"(?)  バージョンアップを中断しますか？")), std::string::npos)
      << screen;
  ASSERT_EQ(layout.messageBox.buttons.size(), 2u);
  const CellRect& yes = layout.messageBox.buttons[0];
  EXPECT_TRUE(grid.At(yes.column, yes.row).style.reverse);
  EXPECT_TRUE(Inside(layout.messageBox.box, layout.screen));
}

TEST(CellGrid, WideCharactersAreWholeOrAbsent) {
  CellGrid grid(5, 1);
  EXPECT_EQ(grid.Put(0, 0, U8(u8"あいう")), 4);  // the third does not fit whole
  EXPECT_EQ(grid.RowText(0), U8(u8"あい "));
  grid.Put(1, 0, "x");  // over the right half of "あ"
  EXPECT_EQ(grid.RowText(0), U8(u8" xい "));
}

}  // namespace
}  // namespace norvane::platform::term
