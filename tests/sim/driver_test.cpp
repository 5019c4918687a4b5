// The USB-driver stand-in: the registry values and links it leaves in the
// machine prefix, and the REGEDIT4 file it keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/prefix/machine_prefix.h"
#include "platform/reg/registry_writer.h"
#include "sim/driver/usb_driver.h"
#include "temp_dir.h"
#include "tests/support/read_file.h"

namespace norvane::sim::test {
namespace {

// Exercises the registry text editor on strings, then the driver that uses it on real directories,
// then the rule for where the machine prefix lies. The registry tests go through Parse, SetString
// or Remove, and compare Text with the exact bytes expected. The driver tests call Prepare before
// Announce or Withdraw, and judge the result from the files and links left on disk. The prefix
// test changes the process environment and puts it back at its end.
TEST(RegistryFileTest, ChangesOnlyTheValuesAskedForAndKeepsTheRest) {
  std::string error;
  auto file = platform::RegistryWriter::Parse(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"Name\"=\"a \\\"b\\\"\"\r\n"
      "\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\r\n"
      "\"Port000\"=\"COM9\"\r\n\"Port001\"=\"COM3\"\r\n",
      &error);
  ASSERT_TRUE(file) << error;
  file->SetString(kFullDataKey, "port000", "COM5");  // value names ignore case
  EXPECT_EQ(file->GetString(kFullDataKey, "Port000"), "COM5");
  EXPECT_EQ(file->GetString(kFullDataKey, "Port001"), "COM3");
  EXPECT_EQ(file->GetString("HKEY_LOCAL_MACHINE\\Software\\Other", "Name"), "a \"b\"");
  // Removing both values empties the section, so its header goes too, along with the blank line
  // before it.
  file->Remove(kFullDataKey, "Port000");
  file->Remove(kFullDataKey, "Port001");
  // The lines it does not own stay byte for byte, their line ends included.
  EXPECT_EQ(
      file->Text(),
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"Name\"=\"a \\\"b\\\"\"\r\n");
}

// The value the wizard reads is the one changed: the last of a value given
// twice, in one section or in two of the same key; every other line stays.
TEST(RegistryFileTest, ChangesTheValueTheWizardReadsAndKeepsEveryOtherLine) {
  // Must spell the same key as kFullDataKey, since the edit below is made through that constant.
  const std::string data = "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\n";
  struct Case {
    const char* name;
    std::string before;
    // A new line takes the place of the last duplicate and the caller's spelling: COM5 and
    // PORT000=COM7 both go, and Port000=COM3 stands after Other. Where the last line lacks its
    // end, one is added first, or the new value would run on into it.
    std::string after;  // once Port000 is set to COM3
  } cases[] = {
      {"comments before the first key",
       "REGEDIT4\n; written by hand\n\n" + data + "\"Port000\"=\"COM5\"\n",
       "REGEDIT4\n; written by hand\n\n" + data + "\"Port000\"=\"COM3\"\n"},
      {"a value given twice in one section",
       "REGEDIT4\n" + data + "\"Port000\"=\"COM5\"\n\"Other\"=\"x\"\n\"PORT000\"=\"COM7\"\n",
       "REGEDIT4\n" + data + "\"Other\"=\"x\"\n\"Port000\"=\"COM3\"\n"},
      {"two sections of the key",
       "REGEDIT4\n" + data + "\"Port000\"=\"COM5\"\n; kept\n\n" + data + "\"Port000\"=\"COM9\"\n",
       "REGEDIT4\n" + data + "; kept\n\n" + data + "\"Port000\"=\"COM3\"\n"},
      {"a last line without its end", "REGEDIT4\n" + data + "\"Other\"=\"x\"",
       "REGEDIT4\n" + data + "\"Other\"=\"x\"\n\"Port000\"=\"COM3\"\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto file = platform::RegistryWriter::Parse(c.before, &error);
    ASSERT_TRUE(file) << c.name << ": " << error;
    file->SetString(kFullDataKey, kPortValue, "COM3");
    EXPECT_EQ(file->Text(), c.after) << c.name;
    EXPECT_EQ(file->GetString(kFullDataKey, kPortValue), "COM3") << c.name;
  }
}

TEST(RegistryFileTest, RefusesAFileThatIsNotRegedit4) {
  std::string error;
  EXPECT_FALSE(platform::RegistryWriter::Parse("Windows Registry Editor Version 5.00\n", &error));
  EXPECT_NE(error.find("REGEDIT4"), std::string::npos);
  EXPECT_TRUE(platform::RegistryWriter::Parse("", &error)) << "an empty file is an empty registry";
}

TEST(UsbDriverTest, NamesThePortsAndLinksThemAsTheDriverDoes) {
  TempDir dir;
  // The subdirectory is left for Prepare to make, so the modes checked below are the ones the
  // driver gives.
  const std::string prefix = dir.path() + "/machine";
  UsbDriver driver(prefix, RegistryKeys::kFull);
  std::string error;
  ASSERT_TRUE(driver.Prepare(&error)) << error;
  // The tty need not exist: a symbolic link can name a missing target, and readlink reads the name
  // without following it.
  ASSERT_TRUE(driver.Announce(PortKind::kData, 5, "/dev/pts/77", &error)) << error;
  ASSERT_TRUE(driver.Announce(PortKind::kModem, 6, "/dev/pts/78", &error)) << error;
  EXPECT_EQ(testsupport::ReadFile(prefix + "/system.reg"),
            "REGEDIT4\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\n"
            "\"Port000\"=\"COM5\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM]\n"
            "\"Port000\"=\"COM6\"\n");
  // readlink writes no terminator; the zero fill and the byte held back from its size supply one.
  char target[64] = {};
  ASSERT_GT(::readlink((prefix + "/dosdevices/com5").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/dev/pts/77");

  struct stat st {};
  ASSERT_EQ(::stat(prefix.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((prefix + "/system.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_TRUE(driver.Withdraw(PortKind::kData, 5, &error)) << error;
  EXPECT_EQ(testsupport::ReadFile(prefix + "/system.reg"),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\MODEM]\n"
            "\"Port000\"=\"COM6\"\n");
  EXPECT_NE(::access((prefix + "/dosdevices/com5").c_str(), F_OK), 0);
}

TEST(UsbDriverTest, WritesTheShortKeysWhenAsked) {
  // The short key is expected in both rounds, the full key only with kBoth, so kShort must not
  // write it.
  for (RegistryKeys keys : {RegistryKeys::kShort, RegistryKeys::kBoth}) {
    TempDir dir;
    UsbDriver driver(dir.path(), keys);
    std::string error;
    ASSERT_TRUE(driver.Prepare(&error));
    ASSERT_TRUE(driver.Announce(PortKind::kModem, 12, "", &error)) << error;
    // Loading the file afresh checks what reached the disk, not what the driver holds in memory.
    auto file = platform::RegistryWriter::Load(driver.registryPath(), &error);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetString(kShortModemKey, kPortValue), "COM12");
    EXPECT_EQ(file->GetString(kFullModemKey, kPortValue).has_value(), keys == RegistryKeys::kBoth);
    EXPECT_NE(::access(driver.linkPath(12).c_str(), F_OK), 0) << "no tty, no link";
  }
}

TEST(UsbDriverTest, SaysWhenThePrefixCannotBeWritten) {
  TempDir dir;
  // A path below a plain file fails even for root, which permission bits would not stop.
  const std::string file = dir.path() + "/plain-file";
  std::ofstream(file) << "x";
  UsbDriver driver(file + "/prefix", RegistryKeys::kFull);
  std::string error;
  EXPECT_FALSE(driver.Prepare(&error));
  EXPECT_NE(error.find(file), std::string::npos) << error;
}

TEST(MachinePrefixTest, ComesFromTheEnvironmentElseHome) {
  const char* saved = std::getenv("NORVANE_PREFIX");
  // Copied because setenv and unsetenv may invalidate the pointer from getenv; afterwards that
  // pointer is only compared with null.
  const std::string keep = saved ? saved : "";
  ::setenv("NORVANE_PREFIX", "/somewhere/prefix", 1);
  EXPECT_EQ(platform::MachinePrefix::Root(), "/somewhere/prefix");
  ::unsetenv("NORVANE_PREFIX");
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(platform::MachinePrefix::Root(), std::string(home) + "/.norvane");
  }
  // Without HOME the home directory comes from the user database, as the
  // wizard's own prefix does: both must find the same registry.
  const char* home = std::getenv("HOME");
  // Copied for the same reason, before HOME is taken away.
  const std::string keepHome = home ? home : "";
  ::unsetenv("HOME");
  const std::string root = platform::MachinePrefix::Root();
  // Empty is accepted for a user without a known home; otherwise the path must be absolute, or it
  // would change with the working directory.
  EXPECT_TRUE(root.empty() || root.front() == '/') << root;
  EXPECT_NE(root, "./.norvane");
  if (home) ::setenv("HOME", keepHome.c_str(), 1);
  if (saved) ::setenv("NORVANE_PREFIX", keep.c_str(), 1);
}

}  // namespace
}  // namespace norvane::sim::test
