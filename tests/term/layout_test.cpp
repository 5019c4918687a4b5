// The sheet on terminals of every size: at the natural scale a dialog unit is
// a quarter column and an eighth of a row; at 80 × 24 every page is whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

void ExpectSamePlaces(const SheetLayout& a, const SheetLayout& b, const char* what) {
  auto same = [](const CellRect& x, const CellRect& y) {
    return x.column == y.column && x.row == y.row && x.width == y.width && x.height == y.height;
  };
  EXPECT_TRUE(same(a.sheet, b.sheet) && same(a.page, b.page) && same(a.picture, b.picture) &&
              same(a.messageBox.box, b.messageBox.box))
      << what;
  ASSERT_EQ(a.controls.size(), b.controls.size()) << what;
  for (std::size_t i = 0; i < a.controls.size(); ++i) {
    EXPECT_TRUE(same(a.controls[i].rect, b.controls[i].rect)) << what << ", control " << i;
    EXPECT_EQ(a.controls[i].lines, b.controls[i].lines) << what << ", control " << i;
  }
  ASSERT_EQ(a.buttons.size(), b.buttons.size()) << what;
  for (std::size_t i = 0; i < a.buttons.size(); ++i) {
    EXPECT_TRUE(same(a.buttons[i].rect, b.buttons[i].rect)) << what << ", button " << i;
  }
}

// The screen keeps the places of the frame before while only what is drawn
// at them changes (the version-up page: its bar, its animation); a change of
// anything the places are made of is laid out again.
TEST(Layout, TheSamePlacesWhileOnlyWhatIsDrawnChanges) {
  PixelSurface side{81, 279, std::vector<std::uint32_t>(81 * 279, 0x2050A0)};
  PixelSurface taller{81, 300, std::vector<std::uint32_t>(81 * 300, 0x2050A0)};
  PageView base = AllPages()[5];  // the version-up page
  base.sidePicture = &side;
  base.messageBox = MessageBoxView{U8(u8"確認"), U8(u8"続けますか？"), {U8(u8"はい(Y)")}, 0, ""};
  ASSERT_EQ(base.controls[2].kind, ControlKind::kAnimation);
  ASSERT_EQ(base.controls[3].kind, ControlKind::kProgress);
  struct Case {
    const char* name;
    std::function<void(PageView&)> change;
    bool same;
  };
  const Case cases[] = {
      {"the bar moves", [](PageView& v) { v.controls[3].position = 70; }, true},
      {"the animation's next frame",
       [](PageView& v) {
         v.controls[2].frame = 3;
         v.controls[2].picture = std::make_shared<const PixelSurface>(
             PixelSurface{4, 2, std::vector<std::uint32_t>(8, 0x102030)});
       },
       true},
      {"focus, checks and what is enabled",
       [](PageView& v) {
         v.controls[0].focused = true;
         v.controls[1].checked = true;
         v.controls[1].enabled = false;
         v.buttons[1].enabled = false;
         v.buttons[2].focused = true;
       },
       true},
      {"the box's focused button", [](PageView& v) { v.messageBox->focused = 1; }, true},
      {"another side picture of the same size", [&](PageView& v) { v.sidePicture = &side; }, true},
      {"a text", [](PageView& v) { v.controls[0].text += U8(u8"しばらくお待ちください。"); },
       false},
      {"a rectangle", [](PageView& v) { v.controls[3].rect.width -= 40; }, false},
      {"a control hidden", [](PageView& v) { v.controls[1].visible = false; }, false},
      {"a centred text", [](PageView& v) { v.controls[0].centred = true; }, false},
      {"a button's label", [](PageView& v) { v.buttons[1].label = U8(u8"完了"); }, false},
      {"a button hidden", [](PageView& v) { v.buttons[0].visible = false; }, false},
      {"the caption", [](PageView& v) { v.caption += "2"; }, false},
      {"the box's text", [](PageView& v) { v.messageBox->text += "?"; }, false},
      {"no box", [](PageView& v) { v.messageBox.reset(); }, false},
      {"a taller side picture", [&](PageView& v) { v.sidePicture = &taller; }, false},
      {"no side picture", [](PageView& v) { v.sidePicture = nullptr; }, false},
      {"a control more", [](PageView& v) { v.controls.push_back(v.controls[0]); }, false},
  };
  for (const Case& c : cases) {
    PageView changed = base;
    c.change(changed);
    EXPECT_EQ(SameLayoutInput(base, changed), c.same) << c.name;
    EXPECT_EQ(SameLayoutInput(changed, base), c.same) << c.name;
    if (c.same) ExpectSamePlaces(LayoutSheet(base, 100, 40), LayoutSheet(changed, 100, 40), c.name);
  }
}

// The animation's frames kept as cells draw what scaling each frame anew
// draws; a frame that comes again is scaled once.
TEST(Painter, AnimationFramesKeptAsCellsDrawTheSame) {
  PageView page = AllPages()[5];
  auto frame = [](std::uint32_t rgb) {
    std::vector<std::uint32_t> pixels(174 * 27 * 2, rgb);
    for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = kTransparentWhite;
    return std::make_shared<const PixelSurface>(PixelSurface{348, 54, std::move(pixels)});
  };
  const auto first = frame(0xC80000);
  const auto second = frame(0x0000C8);
  const SheetLayout layout = LayoutSheet(page, 100, 40);
  FrameCells kept;
  for (const auto& shown : {first, second, first}) {
    page.controls[2].picture = shown;
    CellGrid anew(100, 40);
    CellGrid fromKept(100, 40);
    PaintSheet(page, layout, {}, anew);
    PaintSheet(page, layout, {}, fromKept, &kept);
    for (int r = 0; r < 40; ++r) {
      for (int c = 0; c < 100; ++c) ASSERT_EQ(fromKept.At(c, r), anew.At(c, r)) << c << "," << r;
    }
  }
  const CellRect& at = layout.controls[2].rect;
  const PictureCells& once = kept.Of(first, at.width, at.height);
  EXPECT_EQ(&kept.Of(first, at.width, at.height), &once);
  EXPECT_NE(&kept.Of(second, at.width, at.height), &once);
  EXPECT_EQ(kept.Of(first, at.width, at.height).cells,
            RenderHalfBlocks(*first, at.width, at.height).cells);
}

// A cell holds one character of up to four bytes in UTF-8, compared as text.
TEST(CellGrid, ACellHoldsItsCharacter) {
  const std::string two = "\xC3\xA9";           // e with an acute accent
  const std::string three = "\xE2\x96\x88";     // the full block
  const std::string four = "\xF0\x9F\x98\x80";  // a face, two columns wide
  CellGrid grid(4, 1);
  grid.Put(0, 0, "a" + two + three + four);
  EXPECT_EQ(grid.At(0, 0).glyph, "a");
  EXPECT_EQ(grid.At(1, 0).glyph, two);
  EXPECT_EQ(grid.At(2, 0).glyph, three);
  EXPECT_EQ(grid.RowText(0), "a" + two + three + " ");  // the wide one does not fit
  grid.Put(2, 0, four);
  EXPECT_EQ(grid.At(2, 0).glyph, four);
  EXPECT_TRUE(grid.At(3, 0).glyph.empty());  // its right half
  grid.Clear();
  EXPECT_EQ(grid.RowText(0), "    ");
  EXPECT_EQ(grid.At(1, 0), Cell{});
}

// Rows compare as the cells in them: the same text in the same style, however
// it got there (a wide character overwritten, a cleared grid, a fill).
TEST(CellGrid, RowsCompareAsTheirCells) {
  Style red;
  red.fg = Colour::Rgb(0xC80000);
  CellGrid a(6, 2);
  CellGrid b(6, 2);
  a.Put(0, 0, U8(u8"あい"), red);
  a.Put(1, 0, "xy", red);  // over the right half of one, the left of the other
  b.Fill(0, 0, 6, 1, "z", red);
  b.Clear();
  b.Put(0, 0, " xy ", red);  // the halves left over keep the style they had
  EXPECT_EQ(a.RowText(0), b.RowText(0));
  EXPECT_TRUE(a.SameRow(b, 0));
  EXPECT_TRUE(a.SameRow(b, 1));
  b.Restyle(2, 0, 1, Style{});
  EXPECT_FALSE(a.SameRow(b, 0));
  EXPECT_FALSE(a.SameRow(CellGrid(6, 3), 1));  // another size
  // A cleared grid is blank wherever it was written, copied into or restyled.
  b.CopyCells(a, 1, 0, 6);
  b.Restyle(5, 1, 1, red);
  b.Fill(4, 0, 3, 2, U8(u8"あ"), red);
  b.Clear();
  for (int r = 0; r < 2; ++r) EXPECT_TRUE(b.SameRow(CellGrid(6, 2), r)) << r;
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
