// The handset's udev rule, read as udev reads it: its match keys must take
// both of the handset's serial ports, on the build's USB id, and nothing else,
// and a matched port must get the seat's access tag and ModemManager's ignore
// property. udev itself cannot run against a device here, so the test
// evaluates the rule's keys against devices described as udev sees them.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/diag/port_diagnosis.h"

namespace {

struct Key {
  std::string name;  // SUBSYSTEM, ATTRS, ENV, TAG ...
  std::string attr;  // what is in braces, if anything
  std::string op;    // == != = += :=
  std::string value;
};

// One rule line split into its keys; nothing for a line that is not
// `NAME[{attr}]OP"value"` separated by commas.
std::optional<std::vector<Key>> ParseRule(const std::string& line) {
  std::vector<Key> keys;
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
  };
  for (skip(); i < line.size(); skip()) {
    Key key;
    while (i < line.size() && (std::isupper(static_cast<unsigned char>(line[i])) || line[i] == '_'))
      key.name += line[i++];
    if (i < line.size() && line[i] == '{') {
      const std::size_t close = line.find('}', i);
      if (close == std::string::npos) return std::nullopt;
      key.attr = line.substr(i + 1, close - i - 1);
      i = close + 1;
    }
    while (i < line.size() && std::string("=!+:-").find(line[i]) != std::string::npos)
      key.op += line[i++];
    if (key.name.empty() || key.op.empty() || i >= line.size() || line[i] != '"')
      return std::nullopt;
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string::npos) return std::nullopt;
    key.value = line.substr(i + 1, close - i - 1);
    i = close + 1;
    keys.push_back(key);
  }
  return keys;
}

// The rule lines of a file: comments and blank lines left out.
std::vector<std::string> RuleLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line[start] != '#') lines.push_back(line);
  }
  return lines;
}

// A device as udev sees it while it runs the rules: its subsystem, the
// attributes of the devices above it (ATTRS looks up the chain) and its
// properties so far.
struct Device {
  std::string subsystem;
  std::map<std::string, std::string> parentAttrs;
  std::map<std::string, std::string> env;
};

// udev's patterns: alternatives split by '|', each a shell glob.
bool MatchesPattern(const std::string& value, const std::string& pattern) {
  std::stringstream alternatives(pattern);
  for (std::string one; std::getline(alternatives, one, '|');)
    if (fnmatch(one.c_str(), value.c_str(), 0) == 0) return true;
  return false;
}

bool IsMatchKey(const Key& key) {
  return key.op == "==" || key.op == "!=";
}

// Whether every match key of the rule holds for the device.
bool RuleMatches(const std::vector<Key>& keys, const Device& device) {
  for (const Key& key : keys) {
    if (!IsMatchKey(key)) continue;
    std::optional<std::string> value;
    if (key.name == "SUBSYSTEM") {
      value = device.subsystem;
    } else if (key.name == "ATTRS" && device.parentAttrs.count(key.attr) != 0) {
      value = device.parentAttrs.at(key.attr);
    } else if (key.name == "ENV") {
      value = device.env.count(key.attr) != 0 ? device.env.at(key.attr) : "";
    } else if (key.name != "ATTRS") {
      ADD_FAILURE() << "a match key this test cannot judge: " << key.name;
      return false;
    }
    const bool holds = value && MatchesPattern(*value, key.value);
    if (holds != (key.op == "==")) return false;
  }
  return true;
}

struct RuleFile {
  std::string label;
  std::string path;
  std::string vendor;  // as sysfs writes it: lower case
  std::string product;
  std::string dataInterface;
  std::string modemInterface;
};

std::vector<RuleFile> RuleFiles() {
  std::vector<RuleFile> files = {
      // Settings given in upper case, as NORVANE_USB_ID may be.
      {"upper_case_settings", NORVANE_TEST_RULE_UPPER, "1a2b", "3c4d", "00", "02"},
      // Interfaces other than the usual ones, given the other way round.
      {"other_interfaces", NORVANE_TEST_RULE_OTHER, "abcd", "0001", "03", "01"},
  };
#ifdef NORVANE_INSTALLED_RULE
  files.push_back({"installed", NORVANE_INSTALLED_RULE, NORVANE_BUILD_VENDOR, NORVANE_BUILD_PRODUCT,
                   NORVANE_BUILD_DATA_INTERFACE, NORVANE_BUILD_MODEM_INTERFACE});
#endif
  return files;
}

void PrintTo(const RuleFile& file, std::ostream* out) {
  *out << file.label << " (" << file.path << ")";
}

class UdevRuleTest : public testing::TestWithParam<RuleFile> {};

TEST_P(UdevRuleTest, MatchesBothPortsOfTheHandsetAndNothingElse) {
  const RuleFile& file = GetParam();
  const auto lines = RuleLines(file.path);
  ASSERT_EQ(lines.size(), 1u) << file.path << " should hold one rule";
  const auto keys = ParseRule(lines[0]);
  ASSERT_TRUE(keys) << "not a rule: " << lines[0];

  const auto tty = [&](std::string vendor, std::string product, std::string interface) {
    return Device{"tty",
                  {{"idVendor", vendor}, {"idProduct", product}},
                  {{"ID_USB_INTERFACE_NUM", interface}}};
  };
  const std::string otherInterface = file.dataInterface == "00" ? "04" : "00";
  const struct {
    const char* what;
    Device device;
    bool matches;
  } cases[] = {
      {"the data port", tty(file.vendor, file.product, file.dataInterface), true},
      {"the modem port", tty(file.vendor, file.product, file.modemInterface), true},
      {"a third interface", tty(file.vendor, file.product, otherInterface), false},
      {"an interface number cut short",
       tty(file.vendor, file.product, file.dataInterface.substr(1)), false},
      {"an interface number with a digit more",
       tty(file.vendor, file.product, file.modemInterface + "0"), false},
      {"the port without an interface number", tty(file.vendor, file.product, ""), false},
      {"another vendor's device", tty("ffff", file.product, file.dataInterface), false},
      {"another product of the vendor", tty(file.vendor, "ffff", file.dataInterface), false},
      {"the handset's USB interface itself, not its tty",
       Device{"usb",
              {{"idVendor", file.vendor}, {"idProduct", file.product}},
              {{"ID_USB_INTERFACE_NUM", file.dataInterface}}},
       false},
      {"a tty without a USB device above it", Device{"tty", {}, {}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(RuleMatches(*keys, c.device), c.matches) << c.what;

  std::vector<std::string> matchKeys;
  bool accessTag = false, modemManagerIgnores = false;
  for (const Key& key : *keys) {
    if (IsMatchKey(key))
      matchKeys.push_back(key.name + (key.attr.empty() ? "" : "{" + key.attr + "}"));
    if (key.name == "TAG" && key.op == "+=" && key.value == "uaccess") accessTag = true;
    if (key.name == "ENV" && key.attr == "ID_MM_DEVICE_IGNORE" && key.op == "=" && key.value == "1")
      modemManagerIgnores = true;
  }
  EXPECT_EQ(matchKeys, (std::vector<std::string>{"SUBSYSTEM", "ATTRS{idVendor}", "ATTRS{idProduct}",
                                                 "ENV{ID_USB_INTERFACE_NUM}"}));
  EXPECT_TRUE(accessTag) << "the user at the seat gets the ports by TAG+=\"uaccess\"";
  EXPECT_TRUE(modemManagerIgnores) << "ModemManager must leave the ports alone";
  // An owner who installs by hand copies the line that --check prints: it is
  // the installed rule, word for word.
  EXPECT_EQ(lines[0], norvane::platform::UdevRuleLine(file.vendor, file.product, file.dataInterface,
                                                      file.modemInterface));
}

INSTANTIATE_TEST_SUITE_P(Rules, UdevRuleTest, testing::ValuesIn(RuleFiles()),
                         [](const auto& rule) { return rule.param.label; });

}  // namespace
