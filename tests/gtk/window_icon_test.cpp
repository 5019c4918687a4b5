// The wizard's icon as the window shows it: its image decoded from the
// program's resource data, the mask's transparent pixels without alpha.
#include "platform/shell/window_icon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace norvane::platform::shell {
namespace {

std::vector<std::uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowIconTest, TheWizardsIconDecodes) {
  const std::vector<std::uint8_t> data = ReadAll(NORVANE_ICON_32);
  ASSERT_FALSE(data.empty());
  const std::optional<IconPixels> icon = DecodeIconImage(data.data(), data.size());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  std::set<std::uint32_t> alphas;
  std::set<std::uint32_t> colours;
  for (std::uint32_t p : icon->argb) {
    alphas.insert(p >> 24);
    if ((p >> 24) != 0) colours.insert(p & 0xFFFFFF);
  }
  EXPECT_EQ(alphas, (std::set<std::uint32_t>{0x00, 0xFF}));  // the mask's corners and the body
  EXPECT_GT(colours.size(), 3u);
}

TEST(WindowIconTest, CutOrOddDataIsRefused) {
  std::vector<std::uint8_t> data = ReadAll(NORVANE_ICON_32);
  ASSERT_GT(data.size(), 100u);
  const std::vector<std::uint8_t> cut(data.begin(), data.end() - 4);
  EXPECT_FALSE(DecodeIconImage(cut.data(), cut.size()).has_value());
  std::vector<std::uint8_t> compressed = data;
  compressed[16] = 1;  // BI_RLE8
  EXPECT_FALSE(DecodeIconImage(compressed.data(), compressed.size()).has_value());
  EXPECT_FALSE(DecodeIconImage(nullptr, 0).has_value());
}

}  // namespace
}  // namespace norvane::platform::shell
