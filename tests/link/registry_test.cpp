// The registry stand-in: system.reg read as REGEDIT4 text, the Reg* calls
// over it, and its writer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/clock/virtual_clock.h"
#include "platform/prefix/machine_prefix.h"
#include "platform/reg/registry.h"
#include "platform/reg/registry_data.h"
#include "platform/reg/registry_file.h"
#include "tests/link/support.h"

namespace {

using namespace norvane::platform;
using norvane::linktest::ModeOf;
using norvane::linktest::TempPrefix;
using norvane::linktest::WriteWholeFile;

// A stored REG_SZ ends in a NUL, which is cut off here, so its data must not be empty. A missing
// value or another type gives a marker in angle brackets, and a failed comparison then shows which
// it was.
std::string TextOf(const RegistryValue* value) {
  if (value == nullptr) return "<none>";
  if (value->type != REG_SZ) return "<type " + std::to_string(value->type) + ">";
  return std::string(value->data.begin(), value->data.end() - 1);
}

// Good and malformed lines are mixed so that one bad line is seen not to spoil its neighbours. The
// hex value runs on to a second line after its backslash, and the last header names the first key
// again in lower case, so PORT000 there must replace Port000.
constexpr char kDriverFile[] =
    "REGEDIT4\r\n"
    "\r\n"
    "; written by the driver\r\n"
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA]\r\n"
    "\"Port000\"=\"COM5\"\r\n"
    "\"Quoted\"=\"say \\\"hi\\\" at c:\\\\dir\"\r\n"
    "\"Number\"=dword:0000002a\r\n"
    "\"Blob\"=hex:43,4f,\\\r\n"
    "  4d,37\r\n"
    "\"Broken\"=\"no end\r\n"
    "\"Bare\"=COM6\r\n"
    "Port001=\"COM6\"\r\n"
    "\"Port002\" = \"COM8\"  \r\n"
    "[HKEY_CURRENT_USER\\Software]\r\n"
    "\"Port003\"=\"COM9\"\r\n"
    "[-HKEY_LOCAL_MACHINE\\Gone]\r\n"
    "\"Port004\"=\"COM10\"\r\n"
    "[hkey_local_machine\\system\\currentcontrolset\\enum\\r32\\data]\r\n"
    "\"PORT000\"=\"COM11\"\r\n";

TEST(RegistryData, ReadsTheDriversFile) {
  const RegistryData data = RegistryData::Parse(kDriverFile);
  const char* key = "System\\CurrentControlSet\\Enum\\R32\\Data";
  // A value given twice keeps the last, whatever the case of the names.
  EXPECT_EQ(TextOf(data.FindValue(key, "port000")), "COM11");
  EXPECT_EQ(TextOf(data.FindValue(key, "Quoted")), "say \"hi\" at c:\\dir");
  // Spaces around the equals sign and at the end of the line are accepted.
  EXPECT_EQ(TextOf(data.FindValue(key, "Port002")), "COM8");
  ASSERT_NE(data.FindValue(key, "Number"), nullptr);
  EXPECT_EQ(data.FindValue(key, "Number")->type, REG_DWORD);
  // dword:0000002a is 42, kept as four bytes with the lowest first.
  EXPECT_EQ(data.FindValue(key, "Number")->data, (std::vector<std::uint8_t>{42, 0, 0, 0}));
  ASSERT_NE(data.FindValue(key, "Blob"), nullptr);
  EXPECT_EQ(data.FindValue(key, "Blob")->data, (std::vector<std::uint8_t>{'C', 'O', 'M', '7'}));
  // Malformed lines, other roots and deleted keys give nothing.
  for (const char* name : {"Broken", "Bare", "Port001", "Port003", "Port004"}) {
    EXPECT_EQ(data.FindValue(key, name), nullptr) << name;
  }
  EXPECT_FALSE(data.HasKey("Gone"));
  EXPECT_FALSE(data.HasKey("Software"));
  EXPECT_TRUE(data.HasKey("SYSTEM\\CurrentControlSet")) << "a key above a listed key";
  // A key matches only by whole path components; a plain prefix comparison would wrongly accept
  // this one.
  EXPECT_FALSE(data.HasKey("SYSTEM\\CurrentControl"));
}

TEST(RegistryData, FormatReadsBackTheSame) {
  RegistryData data;
  data.SetValue("A\\B", RegistryValue::Text("Port000", "\\\\.\\COM11"));
  data.SetValue("A\\B", RegistryValue::Text("", "default \"quoted\""));
  data.SetValue("A\\B", RegistryValue{"Raw", REG_BINARY, {0x43, 0x4f, 0x4d}});
  // A type other than the named ones, with zero bytes within its data, must come back with both
  // its number and its bytes unchanged.
  data.SetValue("A\\B", RegistryValue{"Odd", 7, {'a', 0, 'b', 0, 0}});
  // Four different bytes, so that a mistake in byte order cannot go unnoticed.
  data.SetValue("A\\B", RegistryValue{"Dw", REG_DWORD, {1, 2, 3, 4}});
  data.SetValue("Empty", RegistryValue::Text("x", ""));
  // Setting a value and deleting it again leaves a key that has none, which Format must still
  // write out.
  data.DeleteValue("Empty", "x");
  const RegistryData back = RegistryData::Parse(data.Format());
  ASSERT_EQ(back.keys().size(), 2u);
  // keys()[0] is A\B, the key set first. The lookup below spells it in lower case, so the names
  // must also match regardless of case after the round trip.
  for (const RegistryValue& v : data.keys()[0].values) {
    const RegistryValue* got = back.FindValue("a\\b", v.name);
    ASSERT_NE(got, nullptr) << v.name;
    EXPECT_EQ(got->type, v.type) << v.name;
    EXPECT_EQ(got->data, v.data) << v.name;
  }
  EXPECT_TRUE(back.HasKey("Empty")) << "a key without values stays";
}

class MachineRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetRegistryValue("SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA", "Port000", "COM5"));
  }
  TempPrefix prefix_;
};

TEST_F(MachineRegistry, QueriesAValueOfAnOpenKey) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "system\\CURRENTCONTROLSET\\Enum\\R32\\DATA", 0,
                         KEY_READ, &key),
            ERROR_SUCCESS);
  char text[16] = {};
  // size goes in as the room in the buffer, 16, and comes back as the length of the data, 5.
  DWORD size = sizeof text;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "PORT000", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 5u) << "the text and its NUL";
  EXPECT_STREQ(text, "COM5");
  EXPECT_EQ(RegQueryValueEx(key, "Port001", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_FILE_NOT_FOUND);

  // Too small a buffer is left as it was, and told the length needed.
  char small[4] = {'k', 'e', 'e', 'p'};
  // The earlier calls may have changed size, so it is set again; the 5 bytes needed do not fit in
  // these 4.
  size = sizeof small;
  EXPECT_EQ(
      RegQueryValueEx(key, "Port000", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
      ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::string(small, 4), "keep");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is no longer valid, so closing it twice is reported instead of ignored.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(MachineRegistry, OpensKeysThatExistForReadingOnly) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  HKEY below = nullptr;
  EXPECT_EQ(RegOpenKeyEx(key, "Enum\\R32\\DATA", 0, KEY_READ, &below), ERROR_SUCCESS)
      << "a path relative to an open key";
  RegCloseKey(below);
  RegCloseKey(key);
  // The path counts from the root: the key exists below SYSTEM\CurrentControlSet, but its tail
  // alone does not find it.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Enum\\R32\\DATA", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  // key still held the handle closed above, so the failed open must have reset it. A caller cannot
  // go on with a stale handle by mistake.
  EXPECT_EQ(key, nullptr);
  // The key exists, so the refusal is due to the write right asked for together with KEY_READ.
  EXPECT_EQ(
      RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ | 0x0002 /*KEY_SET_VALUE*/, &key),
      ERROR_ACCESS_DENIED);
}

TEST_F(MachineRegistry, SeesAChangeAtTheNextOpen) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA", 0,
                         KEY_READ, &key),
            ERROR_SUCCESS);
  ASSERT_TRUE(DeleteRegistryKey("SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA"));
  DWORD size = 0;
  // Without a data buffer the query asks only for the length. It succeeds although the key is gone
  // from the file, because the handle answers from what was read when it was opened.
  EXPECT_EQ(RegQueryValueEx(key, "Port000", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS)
      << "an open key keeps what it read";
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\R32\\DATA", 0,
                         KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(MachineRegistry, AnUnreadableFileIsAnEmptyRegistry) {
  const std::string file = MachinePrefix::RegistryFile();
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_EQ(mkdir(file.c_str(), 0700), 0);  // a folder where the file should be
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // With the folder removed there is nothing at the path, and that must give the same answer as
  // something unreadable.
  rmdir(file.c_str());
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
      << "no file at all";
}

TEST_F(MachineRegistry, EachOpenCostsAMillisecondOfVirtualTime) {
  auto clock = std::make_shared<VirtualClock>();
  ScopedClock installed(clock);
  HKEY key = nullptr;
  for (int i = 0; i < 5; ++i) {
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Missing", 0, KEY_READ, &key);
  }
  // Opens that fail cost time too: five of them move the clock from 0 to 5. A search that finds
  // nothing therefore still reaches its time limit on the virtual clock.
  EXPECT_EQ(clock->Now(), 5u);
}

TEST_F(MachineRegistry, TheWriterKeepsTheFilePrivate) {
  // The file was written by SetUp, so this is the mode the writer gives a new file.
  EXPECT_EQ(ModeOf(MachinePrefix::RegistryFile()), 0600u);
  EXPECT_EQ(ModeOf(prefix_.root()), 0700u);
}

TEST_F(MachineRegistry, AReaderNeverSeesHalfAFile) {
  // Two versions of the key with 200 values each; the writer swaps them while
  // a reader keeps reading: every read finds one version whole.
  RegistryData versions[2];
  for (int v = 0; v < 2; ++v) {
    for (int i = 0; i < 200; ++i) {
      versions[v].SetValue("K", RegistryValue::Text("Port" + std::to_string(i),
                                                    std::string(40, static_cast<char>('a' + v))));
    }
  }
  const std::string file = MachinePrefix::RegistryFile();
  // Written before the threads start, because the file from SetUp holds a single value and would
  // fail the count of 200 below.
  ASSERT_TRUE(WriteRegistryFile(file, versions[0]));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int round = 0; round < 200; ++round) WriteRegistryFile(file, versions[round % 2]);
    done.store(true);
  });
  int reads = 0;
  // At least 10 reads are made even if the writer has finished before the reader gets going.
  while (!done.load() || reads < 10) {
    const RegistryData seen = ReadRegistryFile(file);
    // A file caught while empty or missing would parse to no keys at all, and one cut short would
    // hold fewer than 200 values.
    ASSERT_EQ(seen.keys().size(), 1u);
    ASSERT_EQ(seen.keys()[0].values.size(), 200u);
    ++reads;
  }
  writer.join();
}

}  // namespace
