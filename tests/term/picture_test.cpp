// The side picture in half blocks, and its colours on the terminal.
#include <gtest/gtest.h>

#include "platform/term/half_block.h"

namespace norvane::platform::term {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

PixelSurface Surface(int w, int h, std::vector<std::uint32_t> pixels) {
  return {w, h, std::move(pixels)};
}

TEST(HalfBlocks, OneCellShowsTwoPixelsAndWhiteIsNotDrawn) {
  // Column 0: red over blue; column 1: white over red; column 2: all white.
  const PixelSurface s = Surface(3, 2, {kRed, kWhite, kWhite, kBlue, kRed, kWhite});
  const PictureCells cells = RenderHalfBlocks(s, 3, 1);
  ASSERT_EQ(cells.columns, 3);
  ASSERT_EQ(cells.rows, 1);
  EXPECT_EQ(cells.At(0, 0), (PictureCell{{true, kRed}, {true, kBlue}}));
  EXPECT_EQ(cells.At(1, 0), (PictureCell{{false, 0}, {true, kRed}}));
  EXPECT_EQ(cells.At(2, 0), (PictureCell{}));
}

TEST(HalfBlocks, ScalingAveragesColouredPixelsAndKeepsMostlyWhiteUndrawn) {
  // 4 × 4 to one cell: the top half has one red pixel in eight (mostly white),
  // the bottom half has red and blue in equal parts, none white.
  const PixelSurface s = Surface(4, 4,
                                 {kRed, kWhite, kWhite, kWhite,    //
                                  kWhite, kWhite, kWhite, kWhite,  //
                                  kRed, kRed, kBlue, kBlue,        //
                                  kRed, kRed, kBlue, kBlue});
  const PictureCells cells = RenderHalfBlocks(s, 1, 1);
  EXPECT_FALSE(cells.At(0, 0).top.drawn);
  EXPECT_EQ(cells.At(0, 0).bottom, (HalfPixel{true, 0x7F007F}));
}

TEST(HalfBlocks, TheHandsetPictureFitsItsStrip) {
  // 81 × 279 pixels, as the side picture is: 14 columns, 23 rows of cells.
  PixelSurface s{81, 279, std::vector<std::uint32_t>(81 * 279, 0x303030)};
  const PictureCells cells = RenderHalfBlocks(s, 14, 23);
  EXPECT_EQ(cells.cells.size(), 14u * 23u);
  for (const PictureCell& c : cells.cells) EXPECT_TRUE(c.top.drawn && c.bottom.drawn);
}

TEST(HalfBlocks, NothingForAnEmptyOrShortSurface) {
  EXPECT_TRUE(RenderHalfBlocks(PixelSurface{}, 4, 4).cells.empty());
  EXPECT_TRUE(RenderHalfBlocks(Surface(2, 2, {kRed}), 1, 1).cells.empty());
  EXPECT_TRUE(RenderHalfBlocks(Surface(1, 1, {kRed}), 0, 1).cells.empty());
}

struct ColourCase {
  std::uint32_t rgb;
  int xterm;
  int basic;
};

TEST(TerminalColours, NearestOfThePalettes) {
  const ColourCase cases[] = {
      {0xFF0000, 196, 1}, {0x00FF00, 46, 2},  {0x0000FF, 21, 4}, {0x000000, 16, 0},
      {0xFFFFFF, 231, 7}, {0x808080, 244, 7}, {0x5F87AF, 67, 6}, {0x121212, 233, 0},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(NearestXtermColour(c.rgb), c.xterm) << std::hex << c.rgb;
    EXPECT_EQ(NearestBasicColour(c.rgb), c.basic) << std::hex << c.rgb;
  }
}

}  // namespace
}  // namespace norvane::platform::term
