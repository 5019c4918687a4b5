// The registry's look-ups after changes: a name found whatever its case,
// once, after values and keys around it came and went.
#include <gtest/gtest.h>

#include <string>

#include "platform/reg/registry_data.h"

namespace {

using namespace norvane::platform;

std::string TextOf(const RegistryValue* value) {
  return value == nullptr ? "<none>" : std::string(value->data.begin(), value->data.end() - 1);
}

TEST(RegistryIndex, LookUpsStayRightAcrossChanges) {
  std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\n";
  for (int i = 0; i < 3000; ++i)
    text += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
  // Two repeats in another case: v17 within the same section, V18 after the key's header is given
  // again. Both must replace the earlier value, so the count stays 3000.
  text +=
      "\"v17\"=\"last\"\n[hkey_local_machine\\a\\b\\c]\n\"V18\"=\"again\"\n[HKEY_LOCAL_"
      "MACHINE\\A\\D]\n";
  RegistryData data = RegistryData::Parse(text);
  // Just A\B\C and A\D are listed; A and A\B exist only as parents, yet HasKey finds them below.
  ASSERT_EQ(data.keys().size(), 2u);
  EXPECT_EQ(data.keys()[0].values.size(), 3000u) << "a name given twice is one value";
  EXPECT_EQ(TextOf(data.FindValue("a\\b\\c", "V17")), "last");
  EXPECT_EQ(TextOf(data.FindValue("A\\B\\C", "v18")), "again");
  EXPECT_EQ(TextOf(data.FindValue("A\\B\\C", "V2999")), "2999");
  EXPECT_EQ(data.FindValue("A\\B\\C", "V3000"), nullptr);
  EXPECT_EQ(data.FindValue("A\\B", "V1"), nullptr) << "values belong to their own key";
  EXPECT_TRUE(data.HasKey("a\\b"));
  EXPECT_TRUE(data.HasKey("A"));
  EXPECT_FALSE(data.HasKey("A\\B\\C\\E"));
  EXPECT_FALSE(data.HasKey("A\\B\\"));

  // V0 is the first value, so its removal shifts all the others: a look-up still using V1's old
  // position would return "2".
  ASSERT_TRUE(data.DeleteValue("A\\B\\C", "v0"));
  EXPECT_EQ(data.FindValue("A\\B\\C", "V0"), nullptr);
  EXPECT_EQ(TextOf(data.FindValue("A\\B\\C", "V1")), "1") << "the values after it moved";
  data.SetValue("A\\B\\C", RegistryValue::Text("V1", "new"));
  EXPECT_EQ(TextOf(data.FindValue("A\\B\\C", "v1")), "new");
  EXPECT_EQ(data.keys()[0].values.size(), 2999u);

  // Takes the subkey C and its values along, while A lives on through A\D.
  ASSERT_TRUE(data.DeleteKey("A\\B"));
  EXPECT_FALSE(data.HasKey("A\\B"));
  EXPECT_EQ(data.FindValue("A\\B\\C", "V1"), nullptr);
  EXPECT_TRUE(data.HasKey("A")) << "A\\D is still below it";
  EXPECT_TRUE(data.HasKey("A\\D"));
  // Writing to a deleted key creates it anew, and its parent A\B with it.
  data.SetValue("A\\B\\C", RegistryValue::Text("V1", "back"));
  EXPECT_EQ(TextOf(data.FindValue("a\\B\\c", "V1")), "back");
  EXPECT_TRUE(data.HasKey("A\\B"));
}

}  // namespace
