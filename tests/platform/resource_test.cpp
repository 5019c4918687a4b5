/*
 * Checks resource lookup against a small table of entries in memory. The fixture installs the
 * table for the life of each test, and the tests follow the chain of find, size, load and lock,
 * both for entries that exist and for lookups that must come back empty.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/res/resource.h"

namespace {

using namespace norvane::platform;

const BYTE kPackage[] = {1, 2, 3, 4, 5};
const BYTE kText[] = {'a', 'b'};
const BYTE kBitmap[] = {'B', 'M'};

const ResourceEntry kEntries[] = {
    {0, "BIN", 151, nullptr, kPackage, sizeof kPackage},
    {0, "TEXT", 150, nullptr, kText, sizeof kText},
    {2, nullptr, 146, nullptr, kBitmap, sizeof kBitmap},
};
const ResourceModule kModule{kEntries, 3};

class ResourceTest : public ::testing::Test {
 protected:
  ScopedResourceModule module_{&kModule};
  HMODULE self_ = GetModuleHandle(nullptr);
};

TEST_F(ResourceTest, FindsByNumberAndTextType) {
  HRSRC r = FindResource(self_, MAKEINTRESOURCE(151), "BIN");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(self_, r), 5u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(self_, r)), kPackage, 5), 0);
  EXPECT_NE(FindResource(self_, MAKEINTRESOURCE(146), RT_BITMAP), nullptr);
  EXPECT_NE(FindResource(self_, MAKEINTRESOURCE(150), "text"), nullptr);  // types ignore case
}

TEST_F(ResourceTest, MissingResourceGivesNullResults) {
  struct Case {
    LPCSTR name;
    LPCSTR type;
  };
  // Each pair misses for one reason: 152 is no entry's number, 151 exists only under "BIN", and
  // the string "151" is not the number 151. The null handle then goes on through the chain, which
  // must carry it to the end.
  for (const Case& c : {Case{MAKEINTRESOURCE(152), "BIN"}, Case{MAKEINTRESOURCE(151), "TEXT"},
                        Case{MAKEINTRESOURCE(151), RT_BITMAP}, Case{"151", "BIN"}}) {
    HRSRC r = FindResource(self_, c.name, c.type);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(SizeofResource(self_, r), 0u);
    EXPECT_EQ(LockResource(LoadResource(self_, r)), nullptr);
  }
}

TEST(ResourceModuleTest, NoModuleInstalledFindsNothing) {
  ScopedResourceModule none(nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(151), "BIN"), nullptr);
}

}  // namespace
