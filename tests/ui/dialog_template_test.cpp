// Dialog templates as resources: the serialisation round trip, malformed
// bytes refused, and what LoadDialogTemplate says when it fails.
#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"

namespace norvane::platform::testing {
namespace {

// Checks that a dialog template survives being turned into bytes and back, that damaged bytes are
// refused, and that loading one by id reports the reason for a failure. The sample built here
// feeds all three tests; it mixes control kinds, a negative coordinate, non-ASCII text and a text
// with an embedded NUL, so that a field lost on the way shows up as inequality.
DialogTemplate Sample() {
  DialogTemplate d = PageTemplate(
      132, 271, 187,
      {
          {ControlKind::Static, IDC_STATIC, WS_VISIBLE | SS_LEFT, 0, 60, 7, 127, 8,
           "次のバージョンへ書換えを行います。"},
          {ControlKind::Static, 1021, WS_VISIBLE | SS_CENTER, WS_EX_CLIENTEDGE, 60, 37, 55, 14, ""},
          {ControlKind::Button, 1005, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 105, 173, 43, 10, "a"},
          {ControlKind::Edit, 1007, WS_VISIBLE | ES_MULTILINE, 0, -1, 6, 211, 165,
           std::string("with\0nul", 8)},
          {ControlKind::Progress, 1014, WS_VISIBLE, 0, 60, 90, 150, 10, ""},
          {ControlKind::Animation, 1013, WS_VISIBLE, 0, 60, 120, 174, 27, ""},
      },
      "HV82TLバージョンアップツール");
  d.exStyle = 0x10;
  return d;
}

TEST(DialogTemplate, SerialisesAndParsesBack) {
  const DialogTemplate d = Sample();
  const std::optional<DialogTemplate> back = ParseDialogTemplate(SerializeDialogTemplate(d));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
  // 4 + 1 + 3 bytes; handling the text as a C string would stop at 4.
  EXPECT_EQ(back->controls[3].text.size(), 8u);
}

TEST(DialogTemplate, RefusesEveryCutAndEveryForeignByte) {
  const std::vector<BYTE> good = SerializeDialogTemplate(Sample());
  // Tries each proper prefix, from no bytes at all to one byte short.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(ParseDialogTemplate({good.data(), n})) << n;
  }
  std::vector<BYTE> longer = good;
  // The parser must use up its input exactly, so even one extra zero byte is refused.
  longer.push_back(0);
  EXPECT_FALSE(ParseDialogTemplate(longer));
  std::vector<BYTE> magic = good;
  magic[0] = 'X';
  EXPECT_FALSE(ParseDialogTemplate(magic));
  std::vector<BYTE> version = good;
  version[4] = 2;
  EXPECT_FALSE(ParseDialogTemplate(version));

  DialogTemplate one = PageTemplate(1, 10, 10, {{ControlKind::Static, 1, 0, 0, 0, 0, 1, 1, ""}});
  std::vector<BYTE> kind = SerializeDialogTemplate(one);
  // The single control comes last and its text is empty, so its record is the final 25 bytes, with
  // the kind first and the four-byte text length at the end.
  const std::size_t controlAt = kind.size() - (1 + 4 + 4 + 4 + 8 + 4);
  kind[controlAt] = 9;  // no such kind
  EXPECT_FALSE(ParseDialogTemplate(kind));
  std::vector<BYTE> length = SerializeDialogTemplate(one);
  length[length.size() - 1] = 0xFF;  // the text's length reaches past the end
  EXPECT_FALSE(ParseDialogTemplate(length));
}

TEST(DialogTemplate, LoadingSaysWhyItFailed) {
  TestResources resources;
  // 133 exists but holds four bytes only, so it is found and then fails to parse; 134 is not added
  // at all.
  resources.Dialog(Sample()).Add(5, nullptr, 133, {'N', 'D', 'L', 'G'});
  ScopedResourceModule module(resources.Module());
  HINSTANCE self = GetModuleHandle(nullptr);
  EXPECT_TRUE(LoadDialogTemplate(self, MAKEINTRESOURCE(132)));
  EXPECT_FALSE(LoadDialogTemplate(self, MAKEINTRESOURCE(133)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_FALSE(LoadDialogTemplate(self, MAKEINTRESOURCE(134)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

}  // namespace
}  // namespace norvane::platform::testing
